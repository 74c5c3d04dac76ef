/*
 * Checks the name list on plain path texts, then the process lookup and the whole question of a
 * running game with RunningProgram objects standing for processes. The later tests build on a
 * PlayFixture, whose configuration and installed games decide what the search finds.
 */
#include "launcher/game/game_process.h"

#include <gtest/gtest.h>

#include "launcher/game/game_commands.h"
#include "launcher/testing/play_fixture.h"
#include "launcher/testing/running_program.h"

namespace {

using testing_support::PlayFixture;
using testing_support::RunningProgram;

TEST(WatchedNamesTest, TheGameIsAlsoWatchedUnderTheModBuildsName) {
    struct Case {
        const char* exe;
        std::vector<std::string> names;
    };
    // The last row ends in ".exe.bak": the whole file name has to match, so the mod build's name
    // is not added.
    const Case cases[] = {
        {"D:\\CP\\bin\\x64\\Cyberpunk2077.exe", {"VantorelRP.exe", "Cyberpunk2077.exe"}},
        {"D:\\CP\\bin\\x64\\CYBERPUNK2077.EXE", {"VantorelRP.exe", "CYBERPUNK2077.EXE"}},
        {"D:/CP/bin/x64/Cyberpunk2077.exe", {"VantorelRP.exe", "Cyberpunk2077.exe"}},
        {"D:\\Other\\game.exe", {"game.exe"}},
        {"D:\\CP\\bin\\x64\\Cyberpunk2077.exe.bak", {"Cyberpunk2077.exe.bak"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::watched_exe_names(c.exe), c.names) << c.exe;
    }
}

TEST(AnyRunningTest, NamesMatchWithoutRegardToLetterCase) {
    PlayFixture play;
    EXPECT_FALSE(game::any_running({"cyberpunk2077.exe", "VantorelRP.exe"}));
    RunningProgram game(play.sandbox, "running/cyberpunk2077.exe");
    EXPECT_TRUE(game::any_running({"VantorelRP.exe", "CYBERPUNK2077.EXE"}));
    // The running process bears the game's own name, and a list without that name must not find
    // it.
    EXPECT_FALSE(game::any_running({"VantorelRP.exe"}));
    EXPECT_FALSE(game::any_running({}));
}

TEST(GameRunningTest, TheFoundGameOrItsModBuildRunning) {
    PlayFixture play;
    EXPECT_FALSE(game::game_running(std::nullopt)) << "not found";
    play.use_config(util::Json::parse(R"({"projects": [{"id": "cyber", "game": {"steamAppId": null, "exeName": ""}}]})"));
    // An empty exeName without a Steam id counts as installed, but with a null program there is no
    // name to watch.
    EXPECT_FALSE(game::game_running(std::string("cyber"))) << "found without a program";
    play.use_config(util::Json::object());
    play.install_steam();
    play.install_game("steam");
    EXPECT_EQ(game::game_detect(std::string("unknown id"))["source"], "steam");
    EXPECT_FALSE(game::game_running(std::string("cyber")));
    {
        RunningProgram unrelated(play.sandbox, "running/notepad.exe");
        EXPECT_FALSE(game::game_running(std::string("cyber"))) << "an unrelated process";
    }
    {
        // The process name differs from kModBuildProgram in letter case only.
        RunningProgram mod_build(play.sandbox, "running/vantorelrp.EXE");
        EXPECT_TRUE(game::game_running(std::string("cyber")));
    }
    RunningProgram game(play.sandbox, "running/CYBERPUNK2077.EXE");
    EXPECT_TRUE(game::game_running(std::nullopt));
}

}  // namespace
