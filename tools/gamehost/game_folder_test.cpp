/*
 * Checks the folder functions with bare paths and small text files in place of real programs:
 * first which paths count as a game program inside a game folder, then what a layout adds, keeps
 * and reports as missing.
 */
#include "tools/gamehost/game_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

TEST(GameFolderTest, FindsTheGameFolderFromTheGameProgram) {
    EXPECT_EQ(GameHost::GameFolderOf("/games/cp/bin/x64/Cyberpunk2077.exe"), fs::path("/games/cp"));
    EXPECT_FALSE(GameHost::GameFolderOf("/games/cp/bin/Cyberpunk2077.exe"));
    EXPECT_FALSE(GameHost::GameFolderOf("/build/bin/gamehost"));
}

TEST(GameFolderTest, LaysOutOnlyWhatIsMissing) {
    // The process id keeps runs at the same time apart, and leftovers from an earlier run with the
    // same id are cleared before anything is laid out.
    fs::path root = fs::temp_directory_path() / ("vantorel-folder-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "build");
    std::ofstream(root / "build" / "gamehost") << "program";
    std::ofstream(root / "build" / "Vantorel.Red4Ext.so") << "plug-in";
    fs::path game = root / "game";
    fs::create_directories(game / "red4ext" / "plugins" / "VantorelMP");
    std::ofstream(game / "red4ext" / "plugins" / "VantorelMP" / "vantorel.ico") << "own icon";

    ASSERT_EQ(GameHost::LayOutGameFolder(game, root / "build" / "gamehost"), "");
    auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(GameHost::GameProgramIn(game)), "program");
    EXPECT_EQ(read(game / "red4ext" / "plugins" / "VantorelMP" / "Vantorel.Red4Ext.dll"), "plug-in");
    EXPECT_EQ(read(game / "red4ext" / "plugins" / "VantorelMP" / "vantorel.ico"), "own icon");

    fs::remove(root / "build" / "Vantorel.Red4Ext.so");
    // A fresh folder is needed here: the first one already holds the plug-in, so laying it out
    // again would not look for the built file.
    fs::path other = root / "other";
    EXPECT_NE(GameHost::LayOutGameFolder(other, root / "build" / "gamehost").find("is not built"), std::string::npos);
    fs::remove_all(root);
}

}  // namespace
