/*
 * Drives the folder clean-up against a sandboxed game and save folder and judges it by snapshots
 * taken before and after, by the kept logs and by the launcher's log. The shared fixture sets up a
 * player's own game and save, and prepare_and_play brings the folder to the state after a session:
 * conflicts parked, bundle placed, logs written. Failures are injected through the file change
 * hook, which refuses chosen operations. The last test covers the retry delay, whose state belongs
 * to the process and not to a fixture, so it resets that state itself.
 */
#include "launcher/game/cleanup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "launcher/app/clock.h"
#include "launcher/app/config.h"
#include "launcher/app/folders.h"
#include "launcher/game/mod_install.h"
#include "launcher/game/quarantine.h"
#include "launcher/testing/play_fixture.h"
#include "platform/win/file_faults.h"

namespace {

using testing_support::FolderSnapshot;
using testing_support::PlayFixture;
using testing_support::Sandbox;

class CleanupTest : public testing::Test {
protected:
    PlayFixture play;
    const std::string saves = "home/Saved Games/CD Projekt Red/Cyberpunk 2077";

    void SetUp() override {
        play.use_players_game();
        play.put(saves + "/ManualSave-1/sav.dat", "player's save");
    }
    // The hook stays set until it is replaced. Clearing it here also covers a test that an ASSERT
    // leaves early, so its refusals cannot reach the next test.
    void TearDown() override { Win::SetFileChangeHook(nullptr); }

    config::Project project() const { return config::project(std::string("cyber")); }
    std::string exe() const { return play.game_windows() + "\\bin\\x64\\Cyberpunk2077.exe"; }

    // What a session leaves: the conflicts parked, the bundle placed, the game's logs written.
    void prepare_and_play() const {
        ASSERT_TRUE(quarantine::quarantine_conflicts(play.game_windows()));
        ASSERT_EQ(game::ensure_mod(project(), exe())["ok"], true);
        play.folder.play_session();
        // These four entries probe which files count as session logs: a .txt and a .csv beside the
        // bundle's plugin, a folder whose name merely ends in .log and whose content must not be
        // kept, and an extension in upper case that must still match.
        play.folder.put_game("red4ext/plugins/VantorelMP/last_exit.txt", "@full");
        play.folder.put_game("red4ext/plugins/VantorelMP/packages.csv", "a,b");
        play.folder.put_game("red4ext/plugins/VantorelMP/x.log/inner.log", "a folder named like a log");
        play.folder.put_game("r6/logs/SCRIPTS.LOG", "upper case");
    }

    // File names mapped to contents, so one comparison checks the names, the bytes and that
    // nothing extra was kept.
    FolderSnapshot kept_logs() const { return testing_support::snapshot_of(play.host("appdata/Vantorel Vovezazid ER/lastlogs")); }
};

TEST_F(CleanupTest, ASessionIsTakenOutWholeAndItsLogsKept) {
    FolderSnapshot game_before = play.folder.game_snapshot();
    FolderSnapshot saves_before = testing_support::snapshot_of(play.host(saves));
    prepare_and_play();
    // A link to a real log, placed where logs are collected. The expected set below has no
    // r6_logs_linked.log, so collecting must skip links instead of copying what they point to.
    ASSERT_TRUE(symlink(play.host("game/red4ext/logs/red4ext.log").c_str(),
                        play.host("game/r6/logs/linked.log").c_str()) == 0);

    EXPECT_TRUE(game::restore_game_folder(project(), play.game_windows()));
    FolderSnapshot game_after = play.folder.game_snapshot();
    EXPECT_EQ(game_after, game_before) << testing_support::snapshot_difference(game_after, game_before);
    EXPECT_EQ(testing_support::snapshot_of(play.host(saves)), saves_before) << "the base save went, the player's stayed";
    // Each name is the flattened path: red4ext/logs/red4ext.log becomes red4ext_logs_red4ext.log.
    // Flattening keeps logs from different folders apart, and the original case of SCRIPTS.LOG
    // survives. The six entries are the six the log line below reports.
    EXPECT_EQ(kept_logs(), (FolderSnapshot{{"red4ext_logs_red4ext.log", "log"},
                                           {"red4ext_plugins_VantorelMP_boot.log", "boot"},
                                           {"red4ext_plugins_VantorelMP_last_exit.txt", "@full"},
                                           {"red4ext_plugins_VantorelMP_packages.csv", "a,b"},
                                           {"r6_logs_redscript.log", "log"},
                                           {"r6_logs_SCRIPTS.LOG", "upper case"}}))
        << "no folder named x.log, no link";
    const std::string log = play.launcher_log();
    EXPECT_NE(log.find("session logs kept: 6 in " + util::data_dir() + "\\lastlogs"), std::string::npos) << log;
    EXPECT_NE(log.find("mod removed from the game folder: ok true, deleted "), std::string::npos) << log;
}

TEST_F(CleanupTest, ASecondCleanUpKeepsOnlyTheNewestLogs) {
    prepare_and_play();
    ASSERT_TRUE(game::restore_game_folder(project(), play.game_windows()));
    // The first clean-up took the bundle out, so it is placed again to give the second one a
    // journal to work through.
    ASSERT_EQ(game::ensure_mod(project(), exe())["ok"], true);
    play.folder.put_game("r6/logs/redscript.log", "second session");
    EXPECT_TRUE(game::restore_game_folder(project(), play.game_windows()));
    // The first session left six logs, the second a single one. Only that one may remain, so the
    // log folder is replaced as a whole and not merged with what an earlier session left.
    EXPECT_EQ(kept_logs(), (FolderSnapshot{{"r6_logs_redscript.log", "second session"}}));
}

TEST_F(CleanupTest, NothingInstalledStillRestoresParkedModsAndRemovesOwnSaves) {
    FolderSnapshot game_before = play.folder.game_snapshot();
    // ensure_mod is deliberately not called: there is no bundle to take out, yet the parked mods
    // must come back and the launcher's own save must go.
    ASSERT_TRUE(quarantine::quarantine_conflicts(play.game_windows()));
    play.put(saves + "/VantorelRP-Base/sav.dat", "a base save left behind");
    EXPECT_TRUE(game::restore_game_folder(project(), play.game_windows()));
    EXPECT_EQ(play.folder.game_snapshot(), game_before);
    EXPECT_FALSE(std::filesystem::exists(play.host(saves + "/VantorelRP-Base")));
    EXPECT_EQ(play.launcher_log().find("mod removed from the game folder"), std::string::npos) << "no summary line";
}

TEST_F(CleanupTest, AFileThatCannotBeDeletedKeepsTheModsParked) {
    prepare_and_play();
    const std::string locked = play.game_windows() + "\\bin\\x64\\winmm.dll";
    // A non-zero code from the hook makes that change fail. Both deleting and moving the file are
    // refused, so a removal cannot succeed by renaming it out of the way either.
    Win::SetFileChangeHook([&locked](Win::FileChange change, std::string_view path) {
        bool hit = (change == Win::FileChange::DeleteFile || change == Win::FileChange::MoveFile) && path == locked;
        return hit ? Win::ERROR_SHARING_VIOLATION : Win::ERROR_SUCCESS;
    });
    EXPECT_FALSE(game::restore_game_folder(project(), play.game_windows()));
    EXPECT_NE(play.launcher_log().find("mod removed from the game folder: ok false, deleted "), std::string::npos);
    // Exactly the one locked file is counted as left; the failure does not stop the removal of the
    // others.
    EXPECT_NE(play.launcher_log().find(", left 1"), std::string::npos);
    // Mods return only after a clean removal. Otherwise they would come back into a folder that
    // still holds part of the bundle.
    EXPECT_FALSE(quarantine::has_parked(play.game_windows()).empty()) << "the parked mods wait";
    Win::SetFileChangeHook(nullptr);
    // With the file free again, the same call completes from what the failed one left behind, so a
    // retry needs no extra preparation.
    EXPECT_TRUE(game::restore_game_folder(project(), play.game_windows())) << "the retry finishes";
    EXPECT_TRUE(quarantine::has_parked(play.game_windows()).empty());
}

// The result speaks for the bundle and the parked mods alone. A save folder of the launcher's own
// that cannot be deleted is logged, and the clean-up still returns true.
TEST_F(CleanupTest, AnOwnSaveThatStaysDoesNotDecideTheResult) {
    prepare_and_play();
    const std::string base_save = util::game_saves_dir() + "\\VantorelRP-Base";
    Win::SetFileChangeHook([&base_save](Win::FileChange change, std::string_view path) {
        // The prefix match refuses the folder and everything below it, while the bundle's files
        // can still be deleted.
        bool hit = change == Win::FileChange::DeleteFile && path.starts_with(base_save);
        return hit ? Win::ERROR_SHARING_VIOLATION : Win::ERROR_SUCCESS;
    });
    EXPECT_TRUE(game::restore_game_folder(project(), play.game_windows()));
    EXPECT_NE(play.launcher_log().find("own save VantorelRP-Base not removed: "), std::string::npos) << play.launcher_log();
}

TEST(CleanupRetryTest, DelaysDoubleFrom60SecondsUpTo600) {
    game::cleanup_retry_reset();
    // With the attempt counted first, the delays are 30 s << 1 = 60, then 120, 240 and 480. The
    // fifth gives 30 << 5 = 960, which the cap cuts to 600, and there it stays.
    const std::uint64_t expected_s[] = {60, 120, 240, 480, 600, 600, 600};
    for (std::uint64_t seconds : expected_s) {
        // The backoff reads the clock somewhere between these two readings, so the due time must
        // lie between both plus the delay. This keeps the check exact without a fake clock.
        const std::uint64_t before = util::now_ms();
        game::cleanup_retry_backoff();
        const std::uint64_t after = util::now_ms();
        game::CleanupRetry retry = game::cleanup_retry_state();
        EXPECT_GE(retry.next_due_ms, before + seconds * 1000);
        EXPECT_LE(retry.next_due_ms, after + seconds * 1000);
    }
    EXPECT_EQ(game::cleanup_retry_state().attempts, 7u);
    game::cleanup_retry_reset();
    EXPECT_EQ(game::cleanup_retry_state().attempts, 0u);
    EXPECT_EQ(game::cleanup_retry_state().next_due_ms, 0u);
    const std::uint64_t before = util::now_ms();
    game::cleanup_retry_backoff();
    EXPECT_GE(game::cleanup_retry_state().next_due_ms, before + 60000) << "a success starts over at 60 s";
    // The retry state is shared by the whole process, so it is left at zero for whatever runs
    // next.
    game::cleanup_retry_reset();
}

}  // namespace
