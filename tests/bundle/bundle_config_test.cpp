// The small configuration files that the bundle brings, as they are packed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/bundle/built_bundle.h"

namespace bundlezip {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Pair;

// Splits at '\n'. A closing newline adds no empty line at the end, a blank line in between comes
// back as "", and empty text gives no lines. A '\r' stays on its line, so a file packed with
// Windows line ends would fail the exact comparisons below.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class BundleConfig : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the ZIP is read again each time. An
    // archive that does not open leaves the map empty.
    std::map<std::string, std::string> contents = read_built_bundle();
    // at() throws for a path the bundle lacks, which fails the test instead of comparing against
    // an empty string.
    const std::string& file(const std::string& path) { return contents.at(path); }
};

TEST_F(BundleConfig, PlugInOptionsAreTheThirteenShippedOnesInOrder) {
    std::vector<std::pair<std::string, std::string>> options;
    for (const std::string& line : lines_of(file("red4ext/plugins/VantorelMP/vantorel.ini"))) {
        // Splits at the first '=', so a value may hold more of them. A blank or comment line has
        // no '=' and ends the test here.
        const size_t equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        options.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    EXPECT_THAT(
        options,
        ElementsAre(Pair("avatars", "look"), Pair("webui", "1"), Pair("avatarbench", "0"),
                    Pair("copydrive", "1"), Pair("copydrive_ai", "0"), Pair("refcheck", "1"),
                    Pair("locomotion", "v2"), Pair("vehicles", "v2"), Pair("anim_layer", "1"),
                    Pair("doors_sync", "1"), Pair("copy_traversal", "1"), Pair("gait_intent", "1"),
                    Pair("run_turn", "1")));
}

TEST_F(BundleConfig, ModManifestNamesTheBundleVersionAndGame) {
    const nlohmann::json mod = nlohmann::json::parse(file("vantorel-mod.json"));
    // Compares parsed values: key order and spacing are free, but an added or missing key fails.
    EXPECT_EQ(mod,
              nlohmann::json({{"name", "Vantorel MP"}, {"version", "0.5.0"}, {"game", "2.5"}}));
}

TEST_F(BundleConfig, PageAddressSettingIsEmpty) {
    EXPECT_EQ(nlohmann::json::parse(file("red4ext/plugins/VantorelMP/webui.json")),
              nlohmann::json({{"url", ""}}));
}

TEST_F(BundleConfig, ScriptCompilerIsSetUpToCompileAndToKeepTheGameRunningOnErrors) {
    EXPECT_THAT(lines_of(file("engine/config/base/scripts.ini")),
                ElementsAre("[Scripts]", R"(EnableCompilation = "true")"));
    // Here whole lines are looked for in any order and others may stand between them, unlike
    // scripts.ini above, which must match line for line.
    const std::vector<std::string> scc = lines_of(file("r6/config/cybercmd/scc.toml"));
    const std::vector<std::string> expected = {
        "[args]",
        R"(scriptsBlobPath = "{game_dir}\\r6\\cache\\modded\\final.redscripts")",
        "[[tasks]]",
        R"(command = "InvokeScc")",
        R"(path = "{game_dir}\\r6\\scripts")",
        R"(custom_cache_dir = "{game_dir}\\r6\\cache\\modded")",
        "terminate_on_errors = false",
    };
    for (const std::string& line : expected)
        EXPECT_THAT(scc, Contains(line));
    // The entry must exist as well as be empty, since file() throws for a missing one.
    EXPECT_EQ(file("r6/config/redsUserHints/ArchiveXL.toml"), "");
}

TEST_F(BundleConfig, PrecinctStreamingBlockIsRegisteredForArchiveXL) {
    EXPECT_EQ(nlohmann::json::parse(file("archive/pc/mod/VantorelRP_ncpd.archive.xl")),
              nlohmann::json::parse(
                  R"({"streaming":{"blocks":["vantorelrp/ncpd/ncpd_precinct.streamingblock"]}})"));
}

TEST_F(BundleConfig, IconIsAWindowsIcon) {
    const std::string& icon = file("red4ext/plugins/VantorelMP/vantorel.ico");
    // Guards the reads of bytes 0 to 4 below.
    ASSERT_GE(icon.size(), 6u);
    // The length is given because the literal starts with a NUL; without it the string would be
    // empty.
    EXPECT_EQ(icon.substr(0, 4), std::string("\0\0\1\0", 4));
    // Byte 4 is the low byte of the icon's image count. The cast keeps a count of 128 or more from
    // turning negative where char is signed.
    EXPECT_GT(static_cast<unsigned char>(icon[4]), 0);
}

}  // namespace
}  // namespace bundlezip
