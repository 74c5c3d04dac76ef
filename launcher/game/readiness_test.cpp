#include "launcher/game/readiness.h"

#include <gtest/gtest.h>

#include "launcher/testing/play_fixture.h"

namespace {

using testing_support::PlayFixture;

TEST(ReadinessTest, AGameThatIsNotFoundHasOnlyTheStartingValues) {
    PlayFixture play;
    EXPECT_EQ(game::readiness(std::string("cyber")).dump(),
              R"({"game":false,"version":"","versionOk":false,"dlc":false,"red4ext":false,"mod":false,"modVersion":""})");
}

TEST(ReadinessTest, EachKeyLooksAtItsOwnPlace) {
    struct Case {
        const char* name;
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
        for (const std::string& file : c.game_files) play.folder.put_game(file, "x");
        if (c.without_loader) {
            std::filesystem::remove(play.host("game/red4ext/RED4ext.dll"));
            std::filesystem::remove(play.host("mods/cyber/red4ext/RED4ext.dll"));
        }
        play.use_config({{"projects", {{{"id", "cyber"}, {"game", {{"requiredVersion", c.required_version}}}}}}});
        game::Readiness ready = game::readiness(std::string("cyber"));
        EXPECT_EQ(ready["game"], true) << c.name;
        EXPECT_TRUE(ready["version"].is_string()) << c.name;
        for (const auto& [key, value] : c.expected.items()) {
            EXPECT_EQ(ready[key], value) << c.name << ": " << key;
        }
    }
}

}  // namespace
