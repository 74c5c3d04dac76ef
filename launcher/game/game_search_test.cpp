/*
 * Runs the search against a test machine whose files, registry values, settings and configuration
 * each test sets up first. Whole JSON results are compared, so a missing or surplus key fails a
 * test as surely as a wrong path. Several tests change one thing midway and search again, which
 * works because the search keeps nothing between calls. The last tests cover the game folder and
 * the bundle folder.
 */
#include "launcher/game/game_search.h"

#include <gtest/gtest.h>

#include "launcher/app/settings.h"
#include "launcher/testing/play_fixture.h"
#include "platform/win/environment.h"

namespace {

using testing_support::PlayFixture;

class GameSearchTest : public testing::Test {
protected:
    PlayFixture play;

    // The project is looked up at each call, so a configuration set in the middle of a test takes
    // effect.
    util::Json find() const { return game::find_game(config::project(std::string("cyber"))); }

    // Writes the same settings entry that the search reads as the player's pick for the project
    // "cyber".
    void pick(const std::string& path) const {
        ASSERT_TRUE(config::update_settings([&path](config::Settings& settings) { settings["gamePaths"]["cyber"] = path; }));
    }

    // Builds the expected result of a successful search; the prefix test covers "steam" and
    // "steam-dir" alike.
    static util::Json found(const std::string& exe, const std::string& source) {
        util::Json install = util::Json::object();
        install["installed"] = true;
        install["exe"] = exe;
        install["source"] = source;
        if (source.starts_with("steam")) {
            install["steam"] = true;
        }
        return install;
    }
};

TEST_F(GameSearchTest, ThePlayersProgramIsTakenAsWritten) {
    play.put("picked/bin/x64/Cyberpunk2077.EXE", "game");
    // The upper-case ending must still be recognised as a program, and the result must keep its
    // letter case.
    const std::string exe = play.windows("picked") + "\\bin\\x64\\Cyberpunk2077.EXE";
    pick(exe);
    EXPECT_EQ(find(), found(exe, "manual"));
}

TEST_F(GameSearchTest, ThePlayersFolderIsJoinedWithTheProgramName) {
    play.put("picked/bin/x64/Cyberpunk2077.exe", "game");
    pick(play.windows("picked"));
    EXPECT_EQ(find(), found(play.windows("picked") + "\\bin\\x64\\Cyberpunk2077.exe", "manual"))
        << "the forward slashes of exeName become backslashes";
}

// The Steam installation is found although a pick exists, and the settings afterwards still hold
// the unusable pick: the search does not tidy it away.
TEST_F(GameSearchTest, APickThatPointsNowhereFallsThroughAndStays) {
    pick(play.windows("gone") + "\\bin\\x64\\Cyberpunk2077.EXE");
    play.install_steam();
    const std::string game = play.install_game("steam");
    EXPECT_EQ(find(), found(play.windows(game) + "\\bin\\x64\\Cyberpunk2077.exe", "steam"));
    EXPECT_EQ(config::load_settings()["gamePaths"]["cyber"], play.windows("gone") + "\\bin\\x64\\Cyberpunk2077.EXE");
}

TEST_F(GameSearchTest, GogInstallationsAreReadFromEitherKey) {
    play.put("gog1/bin/x64/Cyberpunk2077.exe", "game");
    play.put("gog2/bin/x64/Cyberpunk2077.exe", "game");
    // The first id has no program where its entry points; the second id's entry decides.
    reg::test_set_value("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1423049311", "path", play.windows("nothing"));
    reg::test_set_value("HKLM\\SOFTWARE\\GOG.com\\Games\\2093619782", "path", play.windows("gog2") + "\\.\\");
    EXPECT_EQ(find(), found(play.windows("gog2") + "\\bin\\x64\\Cyberpunk2077.exe", "gog"));
    reg::test_set_value("HKLM\\SOFTWARE\\GOG.com\\Games\\1423049311", "path", play.windows("gog1"));
    EXPECT_EQ(find(), found(play.windows("gog2") + "\\bin\\x64\\Cyberpunk2077.exe", "gog"))
        << "the WOW6432Node entry of the first id is read first, and points nowhere";
    // Once the first id's entry leads to a program, its place in the list beats the second id,
    // which is still valid.
    reg::test_set_value("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1423049311", "path", play.windows("gog1"));
    EXPECT_EQ(find(), found(play.windows("gog1") + "\\bin\\x64\\Cyberpunk2077.exe", "gog"));
}

TEST_F(GameSearchTest, SteamLibrariesAreSearchedInListOrder) {
    play.install_steam({"lib1", "lib2"});
    // lib1's manifest names a folder without the program: lib1's install folder names come
    // before lib2.
    play.put("lib1/steamapps/appmanifest_1091500.acf", "\"AppState\" { \"installdir\" \"Elsewhere\" }");
    play.put("lib1/steamapps/common/Cyberpunk 2077/bin/x64/Cyberpunk2077.exe", "game");
    const std::string game2 = play.install_game("lib2");
    EXPECT_EQ(find(), found(play.windows("lib1") + "\\steamapps\\common\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe",
                            "steam-dir"));
    // The manifest of lib1 stays behind, but neither its folder nor the configured names lead to a
    // program now, so lib2's manifest decides and the source changes to "steam".
    std::filesystem::remove_all(play.host("lib1/steamapps/common"));
    EXPECT_EQ(find(), found(play.windows(game2) + "\\bin\\x64\\Cyberpunk2077.exe", "steam"));
}

TEST_F(GameSearchTest, SteamPathsAreNormalised) {
    // Steam writes its own folder with forward slashes.
    std::string forward = play.windows("steam");
    // The expected path below has backslashes throughout, which holds only if slashes are
    // converted on the way.
    std::replace(forward.begin(), forward.end(), '\\', '/');
    play.install_steam({"lib"});
    reg::test_set_value("HKCU\\Software\\Valve\\Steam", "SteamPath", forward);
    // A library also listed in the second library file is searched once; a manifest without an
    // installdir line leads to the install folder names.
    play.put("steam/config/libraryfolders.vdf", testing_support::Sandbox::read(play.host("steam/steamapps/libraryfolders.vdf")));
    // The manifest can be read but yields no folder name; that must not end the search of this
    // library.
    play.put("lib/steamapps/appmanifest_1091500.acf", "\"AppState\" { \"appid\" \"1091500\" }");
    play.put("lib/steamapps/common/Cyberpunk 2077/bin/x64/Cyberpunk2077.exe", "game");
    EXPECT_EQ(find(), found(play.windows("lib") + "\\steamapps\\common\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe",
                            "steam-dir"));
}

TEST_F(GameSearchTest, NotFoundTellsWhetherSteamIs) {
    EXPECT_EQ(find(), util::Json::parse(R"({"installed": false, "steam": false})"));
    // Only the last of the three registry places is filled. That entry alone makes Steam count as
    // present, although no game is found.
    reg::test_set_value("HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath", play.windows("steam"));
    EXPECT_EQ(find(), util::Json::parse(R"({"installed": false, "steam": true})"));
}

TEST_F(GameSearchTest, AProjectWithoutSteamCountsAsInstalledWithoutAProgram) {
    // A null exeName reads as empty, which means installed without a program.
    play.use_config(util::Json::parse(R"({"projects": [{"id": "cyber", "game": {"steamAppId": null, "exeName": null}}]})"));
    EXPECT_EQ(find(), util::Json::parse(R"({"installed": true, "exe": null, "source": "none"})"));
    // The number 0 counts as no Steam id, just as null does. With exeName left out instead of
    // null, the search sees a name that is not empty, hence "installed" is false.
    play.use_config(util::Json::parse(R"({"projects": [{"id": "cyber", "game": {"steamAppId": 0}}]})"));
    EXPECT_EQ(find(), util::Json::parse(R"({"installed": false, "exe": null, "source": "none"})"));
}

// The second path has forward slashes only, and the result must have backslashes.
TEST(GameRootTest, TheFolderTwoAboveTheProgram) {
    EXPECT_EQ(game::game_root_of_exe("D:\\Games\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe"), "D:\\Games\\Cyberpunk 2077");
    EXPECT_EQ(game::game_root_of_exe("D:/Games/CP/bin/x64/Cyberpunk2077.exe"), "D:\\Games\\CP");
}

TEST_F(GameSearchTest, TheBundleComesFromBesideTheLauncherOrTheVariable) {
    config::Project project = config::project(std::string("cyber"));
    const std::string beside = util::exe_dir() + "\\resources\\mod\\cyber";
    EXPECT_EQ(game::mod_source_dir(project), beside) << "missing, and no variable: as it is";
    // The folder D:\src\cyber is not created by the test: the variable's folder is returned
    // whether or not it exists.
    Win::SetEnvironmentVariable("VANTOREL_MOD_DIR", "D:\\src");
    EXPECT_EQ(game::mod_source_dir(project), "D:\\src\\cyber");
    // With the variable still set, the missing folder in the next case would give way to the
    // variable's folder instead of showing how modDir is used.
    Win::SetEnvironmentVariable("VANTOREL_MOD_DIR", std::nullopt);
    play.use_config(util::Json::parse(R"({"projects": [{"id": "cyber", "launch": {"modDir": "mods/alt"}}]})"));
    EXPECT_EQ(game::mod_source_dir(config::project(std::string("cyber"))), util::exe_dir() + "\\resources\\mods\\alt\\cyber");
}

}  // namespace
