/*
 * Runs game::readiness against a fixture's game folder and project config and checks the resulting
 * keys. The cases go from no game at all, through single files added or taken away, to version
 * texts read from a prepared program and a query that never answers. Each case builds a fresh
 * PlayFixture, and the config has to be in place before readiness is called. The last test moves a
 * driven clock by hand instead of waiting for real.
 */
#include "launcher/game/readiness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "launcher/testing/driven_clock.h"
#include "launcher/testing/play_fixture.h"
#include "platform/win/version_resource.h"

namespace {

using testing_support::DrivenClock;
using testing_support::PlayFixture;

// The whole dumped text is compared, so this pins the order of the keys as well as their starting
// values.
TEST(ReadinessTest, AGameThatIsNotFoundHasOnlyTheStartingValues) {
    PlayFixture play;
    EXPECT_EQ(game::readiness(std::string("cyber")).dump(),
              R"({"game":false,"version":"","versionOk":false,"dlc":false,"red4ext":false,"mod":false,"modVersion":""})");
}

TEST(ReadinessTest, EachKeyLooksAtItsOwnPlace) {
    struct Case {
        const char* name;
        // Paths use forward slashes and are relative to the game folder.
        std::vector<std::string> game_files;  // added to the player's game
        bool without_loader;                  // the loader neither in the game nor in the bundle
        const char* required_version;
        util::Json expected;                  // the keys besides "game" and "version"
    } cases[] = {
        {"the player's game", {}, false, "", {{"versionOk", true}, {"dlc", false}, {"red4ext", true}, {"mod", false}, {"modVersion", ""}}},
        {"the expansion", {"archive/pc/ep1/ep1_1.archive"}, false, "", {{"versionOk", true}, {"dlc", true}, {"red4ext", true}, {"mod", false}, {"modVersion", ""}}},
        {"the plug-in placed", {"red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll"}, false, "",
         {{"versionOk", true}, {"dlc", false}, {"red4ext", true}, {"mod", true}, {"modVersion", "0.5.0"}}},
        {"no loader anywhere", {}, true, "", {{"versionOk", true}, {"dlc", false}, {"red4ext", false}, {"mod", false}, {"modVersion", ""}}},
        {"a program without a version", {}, false, "2.5", {{"versionOk", false}, {"dlc", false}, {"red4ext", true}, {"mod", false}, {"modVersion", ""}}},
    };
    for (const Case& c : cases) {
        PlayFixture play;
        play.use_players_game();
        // The content does not matter here, because readiness only asks whether these paths exist.
        for (const std::string& file : c.game_files) play.folder.put_game(file, "x");
        // Both copies have to go, since either one alone keeps "red4ext" true.
        if (c.without_loader) {
            std::filesystem::remove(play.host("game/red4ext/RED4ext.dll"));
            std::filesystem::remove(play.host("mods/cyber/red4ext/RED4ext.dll"));
        }
        play.use_config({{"projects", {{{"id", "cyber"}, {"game", {{"requiredVersion", c.required_version}}}}}}});
        game::Readiness ready = game::readiness(std::string("cyber"));
        EXPECT_EQ(ready["game"], true) << c.name;
        // Only the type is checked here; the exact version text is covered by the next test.
        EXPECT_TRUE(ready["version"].is_string()) << c.name;
        for (const auto& [key, value] : c.expected.items()) {
            EXPECT_EQ(ready[key], value) << c.name << ": " << key;
        }
    }
}

// The program carries a version block among its bytes, read through PowerShell as on Windows.
TEST(ReadinessTest, TheVersionIsTheProductVersionOfTheProgram) {
    // The table below holds only string views, so the blocks are named variables that live as long
    // as it does.
    constexpr Win::VersionBlock k251 = Win::BuildVersionBlock(2, 51, std::array<Win::VersionString, 1>{{{"ProductVersion", "2.51"}}});
    constexpr Win::VersionBlock k25 = Win::BuildVersionBlock(2, 5, std::array<Win::VersionString, 1>{{{"ProductVersion", "2.5"}}});
    constexpr Win::VersionBlock k21 = Win::BuildVersionBlock(2, 1, std::array<Win::VersionString, 1>{{{"ProductVersion", "2.1"}}});
    struct Case {
        std::string_view block;
        const char* required;
        const char* version;
        bool version_ok;
    } cases[] = {
        {k251.View(), "2.5", "2.51", true},
        {k25.View(), "2.5", "2.5", true},
        {k21.View(), "2.5", "2.1", false},
        {k21.View(), "", "2.1", true},
        {"", "2.5", "", false},
    };
    // With "2.5" required, "2.51" passes as a longer text with the same start and "2.1" fails. The
    // same "2.1" passes when nothing is required, and a program without a block gives "", which
    // cannot start with "2.5".
    for (const Case& c : cases) {
        PlayFixture play;
        play.use_players_game();
        // The block is copied by its length, not up to a terminator, so zero bytes within it would
        // survive.
        play.folder.put_game("bin/x64/Cyberpunk2077.exe", "MZ program code " + std::string(c.block) + " more code");
        play.use_config({{"projects", {{{"id", "cyber"}, {"game", {{"requiredVersion", c.required}}}}}}});
        game::Readiness ready = game::readiness(std::string("cyber"));
        EXPECT_EQ(ready["version"], c.version) << c.version << " for " << c.required;
        EXPECT_EQ(ready["versionOk"], c.version_ok) << c.version << " for " << c.required;
    }
}

TEST(ReadinessTest, AHangingVersionQueryIsGivenUpAfterEightSeconds) {
    PlayFixture play;
    play.use_players_game();
    play.use_config({{"projects", {{{"id", "cyber"}, {"game", {{"requiredVersion", "2.5"}}}}}}});
    // Set before the worker starts, because changing the environment while another thread reads it
    // is a race.
    setenv("VANTOREL_MACHINE_POWERSHELL", "hang", 1);
    DrivenClock clock;
    // The query blocks its caller until the clock moves, so it needs a thread of its own while
    // this one moves the clock.
    std::future<game::Readiness> ready = std::async(std::launch::async, [] { return game::readiness(std::string("cyber")); });
    ASSERT_TRUE(DrivenClock::wait_for_sleepers(1)) << "the query waits on the machine's clock";
    // This stops at 7999 of the 8000 ms; the single millisecond added further down has to be the
    // one that ends the wait.
    DrivenClock::advance_ms(game::kVersionQueryTimeout.count() - 1);
    EXPECT_TRUE(DrivenClock::wait_for_sleepers(1)) << "still waiting just before the time-out";
    // A wait of zero only asks for the state: "timeout" here means that readiness has not returned
    // yet.
    EXPECT_EQ(ready.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    DrivenClock::advance_ms(1);
    // Joins the result before the variable is unset, so the query is over by then.
    const game::Readiness result = ready.get();
    unsetenv("VANTOREL_MACHINE_POWERSHELL");
    EXPECT_EQ(result["game"], true);
    EXPECT_EQ(result["version"], "");
    EXPECT_EQ(result["versionOk"], false);
    EXPECT_EQ(result["red4ext"], true) << "the other keys are still read";
}

}  // namespace
