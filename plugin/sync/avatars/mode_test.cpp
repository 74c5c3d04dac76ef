/*
 * Tests the accepted mode words, the precedence of the sources and the process-wide answer. The
 * precedence test runs a table of command lines and ini texts through ResolveAvatarMode, using one
 * temporary file that is rewritten for each case.
 */
#include "plugin/sync/avatars/mode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/win/paths.h"

namespace Vantorel {
namespace {

namespace fs = std::filesystem;

// Ends with a blank, so a case's arguments can be appended as they would follow a quoted program
// path.
constexpr const char* kGame = "\"Z:\\g\\bin\\x64\\Cyberpunk2077.exe\" ";

TEST(AvatarModeTest, KnowsExactlyTheSixModes) {
    for (const char* mode : {"npc", "photomode", "vbody", "plain", "parts", "look"}) EXPECT_TRUE(IsValidAvatarMode(mode));
    for (const char* other : {"", "LOOK", "look ", "parts2", "par"}) EXPECT_FALSE(IsValidAvatarMode(other)) << other;
}

TEST(AvatarModeTest, TheCommandLineThenTheIniFileThenTheVPuppetsSwitchDecide) {
    // The process id in the name keeps test programs running at the same time off each other's
    // file.
    fs::path file = fs::temp_directory_path() / ("vantorel-avatars-" + std::to_string(::getpid()) + ".ini");
    std::string ini = Win::ToWindowsPath(file);
    struct Case {
        const char* arguments;
        const char* iniText;  // null: no file
        const char* expected;
    };
    const Case cases[] = {
        {"--vantorel-avatars=look", "avatars=parts\n", "look"},
        {"--vantorel-avatars=LOOK", "avatars=npc\n", "npc"},
        {"\"--vantorel-avatars=vbody\" --x", nullptr, "vbody"},
        {"--x", "  avatars = photomode \r\n", "photomode"},
        {"--x", "avatars=bogus\navatars=plain\n", "plain"},
        {"--x", "; avatars=npc\n", "parts"},
        {"--vantorel-vpuppets", "avatars=npc\n", "npc"},
        {"--vantorel-vpuppets", nullptr, "vbody"},
        {"", nullptr, "parts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Removed first, so a case without ini text doesn't read the file of the case before it.
        fs::remove(file);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // it is resolved.
        if (c.iniText) std::ofstream(file, std::ios::binary) << c.iniText;
        EXPECT_EQ(ResolveAvatarMode(std::string(kGame) + c.arguments, ini), c.expected);
    }
    fs::remove(file);
}

TEST(AvatarModeTest, VPuppetsFollowTheProcesssMode) {
    // The test program has no avatar option and no vantorel.ini beside it.
    EXPECT_EQ(CachedAvatarMode(), "parts");
    EXPECT_TRUE(VPuppetsEnabled());
}

}  // namespace
}  // namespace Vantorel
