/*
 * Tests the loader configuration edit first as plain text and then on a file, and after that the
 * whole install against a game folder built by the fixture. The install tests break one stage
 * each, such as the marker, the parking folder or the placement, and check both the returned JSON
 * and what reached the disk or the log. Together they pin down the order of the stages.
 */
#include "launcher/game/mod_install.h"

#include <gtest/gtest.h>

#include "launcher/app/config.h"
#include "launcher/testing/play_fixture.h"
#include "launcher/testing/rdar_fixture.h"
#include "platform/win/file_faults.h"

namespace {

using testing_support::PlayFixture;
using testing_support::Sandbox;

// Each row gives a text and its expected edit, and a failure prints the input. The rows cover
// names that differ only in letter case, empty entries, a list over several lines, a second list
// that stays as it is, a value that is not a list, a commented line, and doubled quotes, of which
// one pair is stripped for the comparison and the entry therefore kept.
TEST(LoaderConfigTest, OwnPluginsLeaveTheFirstIgnoreList) {
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"ignored = [\"Codeware\", \"VantorelMP\", \"Foo\"]", "ignored = [\"Foo\"]"},
        {"ignored = [Codeware,VantorelMP]", "ignored = []"},
        {"ignored = [ \"codeware\" ]", "ignored = [\"codeware\"]"},
        {"ignored = [\"A\",, \"B\" ]", "ignored = [\"A\", \"B\"]"},
        {"[loader]\n  ignored =\t[\n  \"VantorelMP\",\n  \"Bar\"\n]\nother = 1\n", "[loader]\n  ignored =\t[\"Bar\"]\nother = 1\n"},
        {"ignored = [\"VantorelMP\"]\nignored = [\"VantorelMP\"]\n", "ignored = []\nignored = [\"VantorelMP\"]\n"},
        {"ignored = \"VantorelMP\"\n", "ignored = \"VantorelMP\"\n"},
        {"# ignored = [\"VantorelMP\"]\n", "# ignored = [\"VantorelMP\"]\n"},
        {"ignored = [\"\"VantorelMP\"\"]", "ignored = [\"\"VantorelMP\"\"]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::patched_loader_config(c.before), c.after) << c.before;
    }
}

TEST(LoaderConfigTest, TheConfigurationIsWrittenOnlyWhenItChanges) {
    PlayFixture play;
    const std::filesystem::path ini = play.host("game/red4ext/config.ini");
    Sandbox::write(ini, "ignored = [\"Foo\"]\n");
    const auto time = std::filesystem::last_write_time(ini);
    // Set back an hour, so that a rewrite would show as a newer time however coarse the file
    // system's clock is.
    std::filesystem::last_write_time(ini, time - std::chrono::hours(1));
    game::patch_loader_config(play.game_windows());
    EXPECT_EQ(std::filesystem::last_write_time(ini), time - std::chrono::hours(1)) << "not rewritten";
    // The same file now has an entry to remove, which proves that the write path works and that
    // the unchanged time above was no accident.
    Sandbox::write(ini, "ignored = [\"VantorelMP\", \"Foo\"]\n");
    game::patch_loader_config(play.game_windows());
    EXPECT_EQ(Sandbox::read(ini), "ignored = [\"Foo\"]\n");
    // No temporary file may stay beside the configuration after the atomic write.
    EXPECT_FALSE(std::filesystem::exists(ini.string() + ".tmp"));
    // The byte C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte. The list in
    // front of it would otherwise be edited, so only the encoding check can keep this file
    // unchanged.
    const std::string not_utf8 = "ignored = [\"VantorelMP\"] \xC3\x28\n";
    Sandbox::write(ini, not_utf8);
    game::patch_loader_config(play.game_windows());
    EXPECT_EQ(Sandbox::read(ini), not_utf8) << "a file that is not UTF-8 is left alone";
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own play
// folder.
class ModInstallTest : public testing::Test {
protected:
    PlayFixture play;

    void SetUp() override { play.use_players_game(); }
    config::Project project() const { return config::project(std::string("cyber")); }
    // The executable lies three levels below the game folder, and ensure_mod has to find its way
    // back to that folder from this path.
    std::string exe() const { return play.game_windows() + "\\bin\\x64\\Cyberpunk2077.exe"; }
};

TEST_F(ModInstallTest, PlacesTheBundleAndBuildsTheLoadingArchive) {
    play.folder.put_game("red4ext/config.ini", "[loader]\nignored = [\"VantorelMP\", \"Foo\"]\n");
    // Gives the archive step its source video; the next test leaves it out and gets
    // "video_archive_missing".
    play.folder.put_game("archive/pc/content/basegame_5_video.archive",
                         testing_support::video_archive(testing_support::placeholder_video(600)));
    util::Json result = game::ensure_mod(project(), exe());
    EXPECT_EQ(result["ok"], true);
    EXPECT_GT(result["copied"].get<int>(), 0);
    EXPECT_EQ(play.folder.read_game("red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll"), "plug-in");
    EXPECT_EQ(play.folder.read_game("red4ext/config.ini"), "[loader]\nignored = [\"Foo\"]\n");
    EXPECT_TRUE(std::filesystem::exists(play.folder.game_host("archive/pc/mod/VantorelRP_loading.archive")));
    const std::string log = play.launcher_log();
    // The expected line takes its count from the returned JSON, so the log and the result must
    // agree. It stops before the number of backed-up originals, which is not checked.
    EXPECT_NE(log.find("bundle sync: ok true, copied " + std::to_string(result["copied"].get<int>()) +
                       ", originals backed up "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("loading_archive {\"ok\":true,\"built\":true}"), std::string::npos) << log;
}

// No video archive is put in the game folder, so the last stage fails. The result must still be
// ok, with the failure visible only in the log.
TEST_F(ModInstallTest, ALoadingArchiveThatFailsDoesNotStopTheInstall) {
    util::Json result = game::ensure_mod(project(), exe());
    EXPECT_EQ(result["ok"], true);
    EXPECT_NE(play.launcher_log().find("loading_archive {\"ok\":false,\"reason\":\"video_archive_missing\"}"),
              std::string::npos);
}

TEST_F(ModInstallTest, WithoutTheBundleMarkerNothingIsTouched) {
    std::filesystem::remove(play.host("mods/cyber/vantorel-mod.json"));
    // Gives the migration something to move. The equal snapshots then prove that the marker is
    // checked before old mods are parked.
    play.folder.put_game("red4ext/plugins/Morrow/m.dll", "old mod");
    testing_support::FolderSnapshot before = play.folder.game_snapshot();
    EXPECT_EQ(game::ensure_mod(project(), exe()), util::Json::parse(R"({"ok": false, "reason": "mod_missing"})"));
    EXPECT_EQ(play.folder.game_snapshot(), before);
}

TEST_F(ModInstallTest, OlderModsAreParkedReplacingAnEarlierParkedCopy) {
    play.folder.put_game("red4ext/plugins/Morrow/m.dll", "new old mod");
    play.folder.put_game("r6/scripts/Morrow/m.reds", "new old scripts");
    // Has a different name from the new script, so it would survive if the two folders were merged
    // instead of replaced.
    play.folder.put_game("r6/_disabled_by_vantorel/Morrow_scripts/stale.reds", "parked by an earlier run");
    ASSERT_TRUE(game::migrate_old_mods(play.game_windows()));
    EXPECT_FALSE(std::filesystem::exists(play.folder.game_host("red4ext/plugins/Morrow")));
    EXPECT_EQ(play.folder.read_game("red4ext/_disabled_by_vantorel/Morrow/m.dll"), "new old mod");
    EXPECT_EQ(play.folder.read_game("r6/_disabled_by_vantorel/Morrow_scripts/m.reds"), "new old scripts");
    EXPECT_FALSE(std::filesystem::exists(play.folder.game_host("r6/_disabled_by_vantorel/Morrow_scripts/stale.reds")));
}

TEST_F(ModInstallTest, AnOlderModThatCannotMoveStopsBeforeAnythingIsPlaced) {
    play.folder.put_game("red4ext/plugins/Morrow/m.dll", "old mod");
    // A file under the parking folder's name makes creating that folder fail, which is the first
    // step of the move.
    play.folder.put_game("red4ext/_disabled_by_vantorel", "a file where the parking folder belongs");
    util::Json result = game::ensure_mod(project(), exe());
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["reason"], "mod_install_failed");
    EXPECT_TRUE(result["error"].is_string());
    // The bundle's own folder is absent, so the failed move returned before the placement began.
    EXPECT_FALSE(std::filesystem::exists(play.folder.game_host("red4ext/plugins/VantorelMP")));
}

TEST_F(ModInstallTest, AFailedPlacementPassesItsErrorOn) {
    const std::string plugin = play.game_windows() + "\\red4ext\\plugins\\VantorelMP";
    // Fails only the creation of files under the plug-in folder. Other changes go through, so the
    // error must come from placing the bundle and not from an earlier stage.
    Win::SetFileChangeHook([&plugin](Win::FileChange change, std::string_view path) {
        bool hit = change == Win::FileChange::CreateFile && path.starts_with(plugin);
        return hit ? Win::ERROR_DISK_FULL : Win::ERROR_SUCCESS;
    });
    util::Json result = game::ensure_mod(project(), exe());
    // Removed before the local string that the hook refers to goes out of scope, and before later
    // tests change files.
    Win::SetFileChangeHook(nullptr);
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["reason"], "mod_install_failed");
    EXPECT_TRUE(result["error"].is_string()) << result.dump();
    // The summary must be in the log although the install failed.
    EXPECT_NE(play.launcher_log().find("bundle sync: ok false"), std::string::npos) << play.launcher_log();
}

}  // namespace
