/*
 * Plays the watch of a game from start to end against a driven clock, a sandboxed game folder and
 * a shell that records its calls. A test starts a watch directly, through a launch that spawns
 * nothing or through the running-games check, moves the clock on, and reads the outcome from the
 * log, the folder, the shell's calls and the message boxes. The watcher runs on a thread of its
 * own, so where order matters a test waits until it sleeps on the clock before moving time, and
 * waits for its work to end before judging the result.
 */
#include "launcher/game/watch.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "launcher/app/config.h"
#include "launcher/app/product.h"
#include "launcher/app/recording_shell.h"
#include "launcher/app/shell.h"
#include "launcher/game/auth.h"
#include "launcher/game/cleanup.h"
#include "launcher/game/folder_lock.h"
#include "launcher/game/game_commands.h"
#include "launcher/game/launch.h"
#include "launcher/testing/driven_clock.h"
#include "launcher/testing/play_fixture.h"
#include "launcher/testing/running_program.h"
#include "launcher/testing/watch_end.h"
#include "platform/win/message_box.h"
#include "tests/support/eventually.h"

namespace {

using testing_support::DrivenClock;
using testing_support::FolderSnapshot;
using testing_support::PlayFixture;
using testing_support::RunningProgram;

// A compile-time constant, so the interval table may put it into a std::uint32_t field inside
// braces, where narrowing from a variable would not compile.
constexpr std::int64_t kPoll = game::kWatchPollMs;

class WatchTest : public testing::Test {
protected:
    PlayFixture play;
    app::RecordingShell shell;
    // Built from shell and so declared after it: members are built in this order and destroyed in
    // reverse.
    app::ShellInstallation installed{shell};
    DrivenClock clock;

    void SetUp() override { play.use_players_game(); }
    void TearDown() override {
        // Cancelled first, so the watcher leaves at its next poll without cleaning up; the
        // process-wide flags are reset only after its work has ended and it can no longer read
        // them.
        game::cancel_watch();
        EXPECT_TRUE(finish());
        app::set_hidden_to_tray(false);
        app::set_quitting(false);
        game::cleanup_retry_reset();
    }

    config::Project project() const { return config::project(std::string("cyber")); }

    static bool finish() { return testing_support::finish_watch_work(); }

    // A multiplayer launch whose game is not started: the folder prepared, the watch running.
    void launch_without_start() const {
        auth::store_login(util::Json{{"token", "tok-1"}, {"steamid", "7"}, {"name", "P"}, {"avatar", ""}});
        setenv("VANTOREL_NO_SPAWN", "1", 1);
        game::LaunchResult result = game::launch_project(std::string("cyber"));
        unsetenv("VANTOREL_NO_SPAWN");
        // A fatal failure in a helper returns only from the helper, so the calling test goes on.
        ASSERT_EQ(result["ok"], true) << result.dump();
    }

    // Plays the watch up to its give-up: 300 s still wait, the poll after them gives up.
    void play_until_given_up() const {
        // 60 polls of 5 s reach 300 s; the watcher goes on waiting while the elapsed time is at
        // most that, and the 61st poll at 305 s gives up.
        ASSERT_TRUE(DrivenClock::play(game::kWatchGiveUpMs, kPoll));
        // Until the watcher sleeps again, its poll at 300 s may still be at work and the log check
        // would prove nothing.
        ASSERT_TRUE(DrivenClock::wait_for_sleepers(1));
        EXPECT_EQ(log().find("giving up"), std::string::npos) << "300 s exactly still waits";
        DrivenClock::advance_ms(kPoll);
        ASSERT_TRUE(finish());
    }

    std::string log() const { return play.launcher_log(); }
    bool logged(const std::string& line) const { return log().find(line) != std::string::npos; }

    std::size_t shell_calls(app::ShellCall::Kind kind) const {
        std::size_t count = 0;
        for (const app::ShellCall& call : shell.calls()) count += call.kind == kind;
        return count;
    }
};

TEST_F(WatchTest, TheGameIsSeenAndItsEndTimedInWholeSecondsSinceTheStart) {
    // Without a folder the session ends with no clean-up and no exit reason, which the missing log
    // line confirms.
    game::start_watch(project(), {"VantorelRP.exe", "Cyberpunk2077.exe"}, std::nullopt);
    ASSERT_TRUE(DrivenClock::play(2 * kPoll, kPoll));
    ASSERT_TRUE(DrivenClock::wait_for_sleepers(1)) << "the poll at 10 s is done";
    // The program starts only after the 10 s poll is done, so the poll at 15 s is the first that
    // can see it, which gives the "15 s" in the log.
    RunningProgram game(play.sandbox, "running/Cyberpunk2077.exe");
    ASSERT_TRUE(DrivenClock::play(kPoll, kPoll));
    ASSERT_TRUE(TestSupport::Eventually([this] { return logged("game process seen after "); })) << log();
    EXPECT_TRUE(logged("game process seen after 15 s")) << log();
    // The watcher and the presence thread it started wait on the clock again.
    ASSERT_TRUE(DrivenClock::wait_for_sleepers(2));
    game.end();
    // One jump of 2400 s from 15 s leads to a single late poll at 2415 s, the time logged.
    DrivenClock::advance_ms(2400 * 1000);
    // The clock stands still until the watcher has told the time.
    ASSERT_TRUE(TestSupport::Eventually([this] { return logged("game exited after "); })) << log();
    ASSERT_TRUE(finish());
    EXPECT_TRUE(logged("watch started for VantorelRP.exe, Cyberpunk2077.exe")) << log();
    EXPECT_TRUE(logged("game exited after 2415 s")) << log();
    EXPECT_FALSE(logged("game exit reason")) << log();
    EXPECT_FALSE(game::watch_active());
}

TEST_F(WatchTest, AGameThatNeverComesIsGivenUpAndItsFolderCleanedUp) {
    // Taken before the launch prepares the folder, so equality at the end shows that the bundle
    // and the exit file are both gone.
    const FolderSnapshot before = play.folder.game_snapshot();
    launch_without_start();
    play.folder.put_game("red4ext/plugins/VantorelMP/last_exit.txt", "@version\n");
    play_until_given_up();
    EXPECT_TRUE(logged("game process not seen in 300 s, giving up")) << log();
    EXPECT_TRUE(logged("game exit reason: @version")) << log();
    EXPECT_EQ(play.folder.game_snapshot(), before)
        << testing_support::snapshot_difference(play.folder.game_snapshot(), before);
    std::vector<Win::MessageBoxRecord> boxes = Win::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "Vantorel RP");
    EXPECT_EQ(boxes.back().text,
              "Версия игры устарела\n\nСервер обновился, а новой версии лаунчера пока нет. Попробуйте позже или "
              "скачайте лаунчер заново с vantorel.invalid.");
    EXPECT_EQ(shell_calls(app::ShellCall::Kind::ShowMainWindow), 1u);
}

TEST_F(WatchTest, ACancelledWatchEndsWithoutCleaningUp) {
    launch_without_start();
    // Cancelling changes the generation, so the next poll finds a mismatch and returns before it
    // can reach the clean-up.
    game::cancel_watch();
    EXPECT_FALSE(game::watch_active());
    DrivenClock::advance_ms(kPoll);
    ASSERT_TRUE(finish());
    EXPECT_FALSE(logged("giving up")) << log();
    EXPECT_FALSE(logged("mod removed")) << log();
    EXPECT_TRUE(std::filesystem::exists(play.host("game/red4ext/plugins/VantorelMP"))) << "the bundle stays";
}

TEST_F(WatchTest, TheExitReasonReaction) {
    // The release manifest the update check finds: none (404), this version's, a newer one.
    struct Case {
        std::optional<std::string> reason;
        std::optional<util::Json> manifest;
        const char* logged;
        std::optional<util::Json> outdated_event;
        std::size_t boxes;
    } cases[] = {
        {std::nullopt, std::nullopt, nullptr, std::nullopt, 0},
        {"@full", std::nullopt, "game exit reason: @full", std::nullopt, 0},
        {"@version", util::Json{{"version", "v99.4.0"}, {"url", "https://vantorel.invalid/setup.exe"}, {"sha256", "ab"}},
         "game exit reason: @version", util::Json("99.4.0"), 0},
        {"@version", util::Json{{"version", std::string(app::kVersion)}, {"url", "https://vantorel.invalid/setup.exe"}},
         "game exit reason: @version", std::nullopt, 1},
        {"@version", std::nullopt, "game exit reason: @version", std::nullopt, 1},
    };
    play.use_config({{"update", {{"mode", "manifest"}, {"manifestUrl", play.http.url("/latest.json")}, {"githubRepo", ""}}}});
    // A manifest with the running version offers nothing newer, so that case ends like the 404
    // one, in the message box.
    for (const Case& c : cases) {
        // Boxes, events and requests pile up over the cases, so each case checks the growth from
        // here.
        const std::size_t boxes = Win::RecordedMessageBoxes().size();
        const std::size_t events = shell.payloads("game-version-outdated").size();
        const std::size_t checks = play.http.targets_of("/latest.json").size();
        play.http.answer("/latest.json", c.manifest ? c.manifest->dump() : "not found", c.manifest ? 200 : 404);
        game::handle_version_message(c.reason);
        EXPECT_EQ(Win::RecordedMessageBoxes().size(), boxes + c.boxes) << c.reason.value_or("none");
        EXPECT_EQ(play.http.targets_of("/latest.json").size(), checks + (c.reason == "@version" ? 1 : 0))
            << "only \"@version\" asks for an update";
        std::vector<util::Json> outdated = shell.payloads("game-version-outdated");
        ASSERT_EQ(outdated.size(), events + (c.outdated_event ? 1 : 0)) << c.reason.value_or("none");
        if (c.outdated_event) {
            // "v99.4.0" in the manifest reaches the page as "99.4.0", without the "v".
            EXPECT_EQ(outdated.back(), *c.outdated_event);
        }
        if (c.logged) {
            EXPECT_TRUE(logged(c.logged)) << log();
        }
    }
    // The first mention in the log is the one for "@full", the second case, so the first case
    // wrote nothing.
    EXPECT_EQ(log().find("game exit reason"), log().find("game exit reason: @full")) << "none logs nothing";
}

TEST_F(WatchTest, ClosingTheWindowDuringAMultiplayerGameWaitsInTheTrayAndQuitsAfterIt) {
    game::start_watch(project(), {"Cyberpunk2077.exe"}, std::nullopt);
    EXPECT_FALSE(game::on_close_requested()) << "a watch without a game folder lets the window close";
    // Replaces the watch above; having a game folder is what makes the close request be refused
    // from here on.
    launch_without_start();
    app::set_quitting(true);
    EXPECT_FALSE(game::on_close_requested()) << "a quitting launcher closes";
    app::set_quitting(false);
    EXPECT_TRUE(game::on_close_requested());
    EXPECT_TRUE(app::hidden_to_tray());
    EXPECT_EQ(shell_calls(app::ShellCall::Kind::Tray), 1u);
    EXPECT_EQ(shell_calls(app::ShellCall::Kind::Exit), 0u);
    play_until_given_up();
    EXPECT_TRUE(logged("window closed while the game is running: staying in tray until the game exits")) << log();
    EXPECT_TRUE(logged("window was closed during the game, quitting")) << log();
    std::vector<app::ShellCall> calls = shell.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, app::ShellCall::Kind::Exit);
    EXPECT_EQ(calls.back().code, 0);
}

TEST_F(WatchTest, TheCheckWatchesARunningGameAndCleansAFolderLeftBehind) {
    game::check_running_games(false);
    EXPECT_EQ(log(), "") << "no mod in the folder and no start: the periodic check does nothing";

    launch_without_start();
    // Leaves the bundle in the folder with no watch over it, which is the leftover the check looks
    // for.
    game::cancel_watch();
    ASSERT_TRUE(finish());
    // Moves the next due time into the future, so the check stops before it takes the lock or
    // logs.
    game::cleanup_retry_backoff();
    game::check_running_games(false);
    EXPECT_FALSE(logged("removing")) << "the retry is not due yet";
    game::cleanup_retry_reset();
    game::check_running_games(false);
    EXPECT_TRUE(logged("cyber: game is not running and the mod is still in " + play.game_windows() + ", removing")) << log();
    EXPECT_FALSE(std::filesystem::exists(play.host("game/red4ext/plugins/VantorelMP")));

    RunningProgram game(play.sandbox, "running/Cyberpunk2077.exe");
    game::check_running_games(false);
    EXPECT_FALSE(game::watch_active()) << "the periodic check leaves a game without the mod to the start-up check";
    game::check_running_games(true);
    EXPECT_TRUE(logged("cyber: game is already running, watching it")) << log();
    EXPECT_TRUE(game::watch_active());
}

TEST_F(WatchTest, AGameFoundRunningThatEndsBeforeTheFirstPollIsCleanedUpAtIt) {
    launch_without_start();
    game::cancel_watch();
    ASSERT_TRUE(finish());
    {
        RunningProgram game(play.sandbox, "running/Cyberpunk2077.exe");
        game::check_running_games(true);
        ASSERT_TRUE(game::watch_active());
        // Ended before the clock moves, so no poll can see it and only found_running tells the
        // watcher that it was there.
        game.end();
    }
    // The watcher must be asleep before the jump, or its sleep would begin after it and the poll
    // at 5 s would not come.
    ASSERT_TRUE(DrivenClock::wait_for_sleepers(1));
    DrivenClock::advance_ms(kPoll);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(logged("game exited after ")) << log();
    EXPECT_FALSE(logged("giving up")) << "the watch ends at a poll, not after the give-up time\n" << log();
    EXPECT_FALSE(std::filesystem::exists(play.host("game/red4ext/plugins/VantorelMP")));
}

TEST_F(WatchTest, TheGameCountsAsRunningUntilItsSessionsCleanUpHasEnded) {
    EXPECT_FALSE(game::game_running(std::string("cyber")));
    launch_without_start();
    EXPECT_TRUE(game::game_running(std::string("cyber"))) << "no game process yet, but its session is watched";
    EXPECT_TRUE(game::game_running(std::nullopt)) << "the default project is the watched one";
    // Once the give-up poll has cleaned the folder the watch goes inactive, so the answer turns to
    // false although no game process ever came.
    play_until_given_up();
    ASSERT_TRUE(finish());
    EXPECT_TRUE(logged("mod removed from the game folder: ok true")) << log();
    EXPECT_FALSE(game::game_running(std::string("cyber")));
}

TEST_F(WatchTest, TheCheckLeavesTheFolderOfALaunchAtWorkAlone) {
    launch_without_start();
    game::cancel_watch();
    ASSERT_TRUE(finish());
    std::promise<void> held;
    std::promise<void> release;
    // A launch on another thread holds the folder from its preparation until its game started.
    std::thread launch([&] {
        util::Result<game::GameFolderLock> lock = game::GameFolderLock::acquire(play.game_windows());
        held.set_value();
        release.get_future().wait();
    });
    // Without this wait the check could run before the lock is taken and would clean the folder.
    held.get_future().wait();
    game::check_running_games(false);
    release.set_value();
    // The join makes sure the lock has been given back before the second check, which then finds
    // the folder free; a thread destroyed unjoined would also end the program.
    launch.join();
    EXPECT_FALSE(logged("removing")) << log();
    EXPECT_TRUE(std::filesystem::exists(play.host("game/red4ext/plugins/VantorelMP")));

    game::check_running_games(false);
    EXPECT_TRUE(logged("cyber: game is not running and the mod is still in " + play.game_windows() + ", removing")) << log();
    EXPECT_FALSE(std::filesystem::exists(play.host("game/red4ext/plugins/VantorelMP")));
}

TEST(WatchPollTest, OnlyATestModeDecimalNumberChangesTheInterval) {
    PlayFixture play;
    struct Case {
        const char* value;
        std::uint32_t ms;
    } cases[] = {
        {"200", 200}, {"+200", 200}, {"0200", 200}, {"-200", kPoll}, {"2e3", kPoll},
        {"", kPoll},  {" 200", kPoll}, {"99999999999999999999999", kPoll},
    };
    // A plus sign and leading zeros are read; a minus, an exponent, a leading blank, an empty text
    // and a number too large all fall back to 5000.
    for (const Case& c : cases) {
        setenv("VANTOREL_WATCH_MS", c.value, 1);
        EXPECT_EQ(game::watch_poll_ms(), c.ms) << c.value;
    }
    setenv("VANTOREL_WATCH_MS", "200", 1);
    // Copied at once, as the pointer from getenv may not outlive the unsetenv below.
    const std::string root = getenv("VANTOREL_TEST_ROOT");
    unsetenv("VANTOREL_TEST_ROOT");
    EXPECT_EQ(game::watch_poll_ms(), kPoll) << "outside test mode";
    // The environment belongs to the whole process, so test mode is put back for tests that run
    // after this one.
    setenv("VANTOREL_TEST_ROOT", root.c_str(), 1);
    unsetenv("VANTOREL_WATCH_MS");
}

}  // namespace
