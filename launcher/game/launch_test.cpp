/*
 * Tests the launch from its text helpers up to whole launches against a fixture game folder. The
 * helpers are checked with tables of cases, while the LaunchTest cases configure a project, call
 * launch and compare the result, the recorded address openings, the log and a snapshot of the game
 * folder. Refused schemes, the file change hook and environment variables are state of the whole
 * process, so whoever sets them must also reset them. The clock is driven by hand, so watches and
 * delays end without real waiting.
 */
#include "launcher/game/launch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "launcher/app/config.h"
#include "launcher/app/recording_shell.h"
#include "launcher/game/auth.h"
#include "launcher/game/watch.h"
#include "launcher/testing/driven_clock.h"
#include "launcher/testing/play_fixture.h"
#include "launcher/testing/running_program.h"
#include "launcher/testing/watch_end.h"
#include "platform/win/file_faults.h"
#include "platform/win/shell_open.h"
#include "tests/support/eventually.h"

namespace {

using testing_support::FolderSnapshot;
using testing_support::PlayFixture;

TEST(FillPlaceholders, NamesAreReplacedExactlyAndEverythingElseStays) {
    // The second "ip" must lose to the first, and "IP" is a pair of its own, which shows that
    // names are matched by exact case.
    const game::Placeholders values{{"ip", "10.0.0.1"}, {"port", "1337"}, {"IP", "upper"}, {"ip", "second"}};
    // "{ip_2}" is a well-formed but unknown name and vanishes, while "{ip-x}" stays because the
    // dash ends the name before any closing brace.
    struct Case {
        const char* text;
        const char* filled;
    } cases[] = {
        {"{ip}:{port}", "10.0.0.1:1337"},
        {"{IP}", "upper"},
        {"{unknown}", ""},
        {"x{unknown}", "x"},
        {"{}", "{}"},
        {"{ip", "{ip"},
        {"ip}", "ip}"},
        {"{{ip}}", "{10.0.0.1}"},
        {"{ip-x}", "{ip-x}"},
        {"{ip_2}", ""},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::fill_placeholders(c.text, values), c.filled) << c.text;
    }
}

// The port is a JSON number, so the tests also cover turning it into text. The password is passed
// as JSON to allow null as well as a string.
config::Project project_with(const util::Json& args, const util::Json& password) {
    return util::Json{{"server", {{"ip", "10.0.0.1"}, {"port", 1337}, {"password", password}}},
                      {"launch", {{"args", args}}}};
}

TEST(BuildLaunchArgs, TheTemplateIsFilledAndAnOptionWithoutItsPasswordVanishes) {
    using List = std::vector<std::string>;
    const util::Json connect = {"-connect", "{ip}:{port}", "-password", "{password}"};
    // With no password, "-password" goes together with its value, and so does a plain "a" in front
    // of "{password}": the position counts, not the dash. "--pw={password}" stands alone and
    // survives as "--pw=". A template that is no list yields no arguments.
    struct Case {
        util::Json args;
        util::Json password;
        List expected;
    } cases[] = {
        {{"--duskmere-server-address={ip}", "--duskmere-server-port={port}", "-skipStartScreen"},
         "",
         {"--duskmere-server-address=10.0.0.1", "--duskmere-server-port=1337", "-skipStartScreen"}},
        {connect, "", {"-connect", "10.0.0.1:1337"}},
        {connect, nullptr, {"-connect", "10.0.0.1:1337"}},
        {connect, "s3cret", {"-connect", "10.0.0.1:1337", "-password", "s3cret"}},
        {{"{unknown}", "x{unknown}"}, "", {"x"}},
        {{"--pw={password}"}, "", {"--pw="}},
        {{"a", "{password}"}, "", {}},
        {"not a list", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::build_launch_args(project_with(c.args, c.password)), c.expected) << c.args.dump();
    }
}

TEST(OpenTarget, OnlyWebAndSteamAddressesAreHandedOn) {
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://example.invalid/page", true},  {"HTTP://example.invalid/", true},
        {"steam://store/1091500", true},         {"file:///C:/Windows/system32/calc.exe", false},
        {"C:\\Windows\\system32\\calc.exe", false}, {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The count is compared as well as the return value: a refused address must never reach
        // the system's handler.
        const std::size_t before = Win::RecordedShellOpens().size();
        EXPECT_EQ(game::open_target(c.address), c.opened) << c.address;
        EXPECT_EQ(Win::RecordedShellOpens().size(), before + (c.opened ? 1 : 0)) << c.address;
    }
}

// Every test gets its own game folder, recording shell and clock. Member order matters: the
// installation refers to the shell and must be destroyed before it.
class LaunchTest : public testing::Test {
protected:
    PlayFixture play;
    app::RecordingShell shell;
    app::ShellInstallation installed{shell};
    // The watches that launches start end within the test.
    testing_support::DrivenClock clock;

    void SetUp() override { play.use_players_game(); }
    void TearDown() override {
        // Cancel first, then wait for the watch work to finish, while the folder, shell and clock
        // it may use still exist. The refused schemes are cleared last, or they would carry over
        // into the next test.
        game::cancel_watch();
        EXPECT_TRUE(testing_support::finish_watch_work());
        Win::RefuseShellSchemes({});
    }

    // The token is a distinctive text, so a test can search the log and the result for it.
    void log_in() const {
        auth::store_login(util::Json{{"token", "tok-secret-1"}, {"steamid", "7"}, {"name", "P"}, {"avatar", ""}});
    }
    game::LaunchResult launch() const { return game::launch_project(std::string("cyber")); }
    std::string last_open() const {
        std::vector<std::string> opened = Win::RecordedShellOpens();
        return opened.empty() ? "" : opened.back();
    }
    std::size_t tray_requests() const {
        std::vector<app::ShellCall> calls = shell.calls();
        return std::size_t(std::count_if(calls.begin(), calls.end(), [](const app::ShellCall& call) {
            return call.kind == app::ShellCall::Kind::Tray;
        }));
    }
};

TEST_F(LaunchTest, WithoutALoginNothingIsTouched) {
    // A launch that gets past the login check deletes this file early on, so its survival shows
    // that the launch stopped before.
    play.folder.put_game("red4ext/plugins/VantorelMP/last_exit.txt", "@full");
    const FolderSnapshot before = play.folder.game_snapshot();
    EXPECT_EQ(launch(), (util::Json{{"ok", false}, {"reason", "need_login"}}));
    EXPECT_EQ(play.folder.game_snapshot(), before);
    // Even the line naming the game folder is missing, because the login is checked before the
    // first log entry.
    EXPECT_EQ(play.launcher_log(), "");
    EXPECT_FALSE(game::watch_active());
}

TEST_F(LaunchTest, TheReasonsComeInTheirOrder) {
    play.use_config({{"projects", {{{"id", "cyber"}, {"comingSoon", true}}}}});
    EXPECT_EQ(launch()["reason"], "coming_soon");

    // An unknown method is noticed only once the game is found and not running, so this case
    // passes the earlier checks first.
    play.use_config({{"projects", {{{"id", "cyber"}, {"launch", {{"method", "teleport"}}}}}}});
    EXPECT_EQ(launch()["reason"], "bad_method");

    // Points the launcher at a place without a game, which leads to the store page instead of a
    // start.
    play.pick_game("nowhere");
    play.use_config(util::Json::object());
    EXPECT_EQ(launch()["reason"], "not_installed");
    EXPECT_EQ(last_open(), "steam://store/1091500");
    // With steam addresses refused, the second attempt must fall back to the store's web page for
    // the same id.
    Win::RefuseShellSchemes({"steam"});
    EXPECT_EQ(launch()["reason"], "not_installed");
    EXPECT_EQ(last_open(), "https://store.steampowered.com/app/1091500/");
}

TEST_F(LaunchTest, SteamMethodsOpenTheirAddresses) {
    // The cases differ in how values are put in: "steam-run" joins the arguments with "%20",
    // "steam-connect" encodes the password and leaves its slash out when there is none, and "url"
    // fills the project's own pattern.
    struct Case {
        const char* method;
        util::Json password;
        const char* address;
    } cases[] = {
        {"steam-run", "",
         "steam://run/1091500//--duskmere-server-address=game.vantorel.invalid%20--duskmere-server-port=1337%20"
         "-skipStartScreen/"},
        {"steam-connect", "", "steam://connect/game.vantorel.invalid:1337"},
        {"steam-connect", "a b/c", "steam://connect/game.vantorel.invalid:1337/a%20b%2Fc"},
        {"url", "pw", "https://join.invalid/?s=game.vantorel.invalid:1337&p=pw&app=1091500"},
    };
    for (const Case& c : cases) {
        play.use_config({{"projects",
                          {{{"id", "cyber"},
                            {"server", {{"password", c.password}}},
                            {"launch", {{"method", c.method}, {"url", "https://join.invalid/?s={ip}:{port}&p={password}&app={appid}"}}}}}}});
        game::LaunchResult result = launch();
        // Two of the cases have a password, yet nothing is copied, since having one is not enough
        // without the project's clipboard option.
        EXPECT_EQ(result, (util::Json{{"ok", true}, {"method", c.method}, {"passwordCopied", false}})) << c.method;
        EXPECT_EQ(last_open(), c.address) << c.method;
        // Ends the watch this launch started before the next case launches.
        game::cancel_watch();
    }
    play.use_config({{"projects", {{{"id", "cyber"}, {"launch", {{"method", "steam-connect"}}}}}}});
    // When no handler takes the address, the launch must fail with an error text rather than
    // report success.
    Win::RefuseShellSchemes({"steam"});
    game::LaunchResult refused = launch();
    EXPECT_EQ(refused["reason"], "spawn_failed") << refused.dump();
    EXPECT_TRUE(refused.contains("error"));
}

TEST_F(LaunchTest, AFailedStartRollsTheFolderBack) {
    log_in();
    const FolderSnapshot before = play.folder.game_snapshot();
    game::LaunchResult result = launch();  // the fixture's game program is no program
    EXPECT_EQ(result["reason"], "spawn_failed") << result.dump();
    EXPECT_TRUE(result.contains("error"));
    // Equality with the first snapshot means that parked mods are back in place and nothing of the
    // bundle remains.
    EXPECT_EQ(play.folder.game_snapshot(), before) << testing_support::snapshot_difference(play.folder.game_snapshot(), before);
    const std::string log = play.launcher_log();
    EXPECT_NE(log.find("launch cyber: game folder " + play.game_windows()), std::string::npos) << log;
    EXPECT_NE(log.find("game start failed "), std::string::npos) << log;
    // By the time the start fails the token is already among the arguments, so this is where a
    // careless error message would reveal it.
    EXPECT_EQ(log.find("tok-secret-1"), std::string::npos) << "the token stays out of the log";
    EXPECT_EQ(result.dump().find("tok-secret-1"), std::string::npos);
    EXPECT_FALSE(game::watch_active());
}

TEST_F(LaunchTest, APickedProgramOutsideTheGamesPlaceTouchesNothing) {
    log_in();
    // The right file name in the wrong place: the check compares the whole path under the game
    // folder, so a copy at the top is refused. The snapshot is taken afterwards, to include the
    // copy.
    play.folder.put_game("Cyberpunk2077.exe", "a copy at the top");
    play.pick_game("game/Cyberpunk2077.exe");
    const FolderSnapshot before = play.folder.game_snapshot();
    EXPECT_EQ(launch()["reason"], "mod_install_failed");
    EXPECT_EQ(play.folder.game_snapshot(), before);
}

TEST_F(LaunchTest, TheMissingBundleRollsBackAndPassesItsReasonOn) {
    log_in();
    // Removing the bundle makes the installation step fail, which comes after conflicting mods
    // were parked. The unchanged snapshot therefore proves that they were moved back.
    std::filesystem::remove_all(play.host("mods/cyber"));
    const FolderSnapshot before = play.folder.game_snapshot();
    EXPECT_EQ(launch()["reason"], "mod_missing");
    EXPECT_EQ(play.folder.game_snapshot(), before) << testing_support::snapshot_difference(play.folder.game_snapshot(), before);
}

TEST_F(LaunchTest, InjectedFailuresOfThePreparationRollTheFolderBack) {
    log_in();
    // One case for each step that can leave the folder half changed: parking a conflicting mod,
    // and placing the bundle.
    struct Case {
        const char* reason;
        Win::FileChange change;
        std::string path;  // the first change of this kind at or under the path fails
    } cases[] = {
        {"mod_quarantine_failed", Win::FileChange::MoveFile, play.game_windows() + "\\bin\\x64\\fps.asi"},
        {"mod_install_failed", Win::FileChange::CreateFile, play.game_windows() + "\\red4ext\\plugins\\VantorelMP"},
    };
    const FolderSnapshot before = play.folder.game_snapshot();
    for (const Case& c : cases) {
        // The hook is asked about each file change and answers with an error code or with success.
        // It matches both kind and path, so changes elsewhere, those of the roll back included, go
        // through.
        Win::SetFileChangeHook([&c](Win::FileChange change, std::string_view path) {
            return change == c.change && path.starts_with(c.path) ? Win::ERROR_ACCESS_DENIED : Win::ERROR_SUCCESS;
        });
        // The fixture's program cannot be started, so without this a fault that failed to trigger
        // would show up as "spawn_failed".
        setenv("VANTOREL_NO_SPAWN", "1", 1);
        game::LaunchResult result = launch();
        unsetenv("VANTOREL_NO_SPAWN");
        // Removed before the checks and the next case, because the hook holds a reference to the
        // current case.
        Win::SetFileChangeHook(nullptr);
        EXPECT_EQ(result["reason"], c.reason) << result.dump();
        EXPECT_FALSE(game::watch_active()) << c.reason;
        EXPECT_EQ(play.folder.game_snapshot(), before)
            << c.reason << testing_support::snapshot_difference(play.folder.game_snapshot(), before);
    }
}

TEST_F(LaunchTest, ALaunchWithoutStartPreparesTheFolderAndWatches) {
    log_in();
    // A leftover from an earlier session; the launch has to remove it so that it is not taken for
    // the new game's exit.
    play.folder.put_game("red4ext/plugins/VantorelMP/last_exit.txt", "@full");
    setenv("VANTOREL_NO_SPAWN", "1", 1);
    game::LaunchResult result = launch();
    unsetenv("VANTOREL_NO_SPAWN");
    // The project is left as the fixture configures it, so "mp-mod" comes from there and not from
    // this test.
    EXPECT_EQ(result, (util::Json{{"ok", true}, {"method", "mp-mod"}, {"passwordCopied", false}}));
    EXPECT_TRUE(game::watch_active());
    EXPECT_FALSE(std::filesystem::exists(play.host("game/red4ext/plugins/VantorelMP/last_exit.txt")));
    EXPECT_TRUE(std::filesystem::exists(play.host("game/red4ext/plugins/VantorelMP/cef/libcef.dll")));
    EXPECT_FALSE(std::filesystem::exists(play.host("game/bin/x64/fps.asi"))) << "parked";
    const std::string log = play.launcher_log();
    EXPECT_NE(log.find("game start skipped by VANTOREL_NO_SPAWN"), std::string::npos) << log;
    // Two program names are watched, though only one program was picked.
    EXPECT_NE(log.find("watch started for VantorelRP.exe, Cyberpunk2077.exe"), std::string::npos) << log;
}

// A game that runs already is not started again, whatever the method; on a second start with
// --autolaunch this check is the only guard.
TEST_F(LaunchTest, AGameThatRunsAlreadyIsNotLaunchedAgain) {
    log_in();
    // Runs under the game's file name but outside the game folder, so it is found by name and not
    // by path. It must stay in scope for the whole loop.
    testing_support::RunningProgram game(play.sandbox, "running/Cyberpunk2077.exe");
    const FolderSnapshot before = play.folder.game_snapshot();
    // One method that prepares the folder and one that only opens an address; the check sits
    // before the two paths part.
    for (const char* method : {"mp-mod", "steam-connect"}) {
        play.use_config({{"projects", {{{"id", "cyber"}, {"launch", {{"method", method}}}}}}});
        const std::size_t opened = Win::RecordedShellOpens().size();
        setenv("VANTOREL_NO_SPAWN", "1", 1);
        game::LaunchResult result = launch();
        unsetenv("VANTOREL_NO_SPAWN");
        EXPECT_EQ(result, (util::Json{{"ok", false}, {"reason", "already_running"}})) << method;
        EXPECT_EQ(Win::RecordedShellOpens().size(), opened) << method;
        EXPECT_FALSE(game::watch_active()) << method;
    }
    EXPECT_EQ(play.folder.game_snapshot(), before);
    // No such line means that the folder's preparation was never entered.
    EXPECT_EQ(play.launcher_log().find("launch cyber"), std::string::npos);
}

// With the player's closeOnLaunch the launcher goes into the tray 1.5 s after the launch.
TEST_F(LaunchTest, CloseOnLaunchHidesTheLauncherInTheTrayAMomentLater) {
    play.use_config({{"projects", {{{"id", "cyber"}, {"launch", {{"method", "steam-connect"}}}}}}});
    // The case without the setting runs first, so the single tray request expected later can only
    // come from the second launch.
    for (bool close : {false, true}) {
        (void)config::update_settings([close](config::Settings& settings) { settings["closeOnLaunch"] = close; });
        ASSERT_EQ(launch()["ok"], true) << close;
        // Written before the hiding thread is created, so it can be checked as soon as launch
        // returns.
        EXPECT_EQ(play.launcher_log().find("closeOnLaunch: hiding to tray") != std::string::npos, close);
        // Waits until the threads are really asleep on the driven clock; advancing it earlier
        // could miss a sleeper that has yet to start. One sleeper is the watch, the second the
        // delayed hiding.
        ASSERT_TRUE(clock.wait_for_sleepers(close ? 2 : 1)) << "the watch, and the hiding when asked";
        clock.advance_ms(game::kCloseOnLaunchDelayMs);
        if (close) {
            // The request comes from a detached thread after it wakes, so it has to be polled for.
            EXPECT_TRUE(TestSupport::Eventually([&] { return tray_requests() == 1; }));
        }
        game::cancel_watch();
        // The first round's watch must be gone before the second counts sleepers, or it would be
        // counted too.
        ASSERT_TRUE(testing_support::finish_watch_work());
    }
}

TEST_F(LaunchTest, ThePasswordGoesToTheClipboardWhenAsked) {
    // The counterpart to the Steam address cases: here the project has a password and also asks
    // for the copy, and only both together give true.
    play.use_config({{"projects",
                      {{{"id", "cyber"},
                        {"server", {{"password", "pw"}}},
                        {"launch", {{"method", "steam-connect"}, {"copyPasswordToClipboard", true}}}}}}});
    EXPECT_EQ(launch()["passwordCopied"], true);
}

}  // namespace
