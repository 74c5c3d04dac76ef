/*
 * Runs the window shell against a fake web-view application, fake services and a sandboxed data
 * folder, and checks its windows, tray, log, exit codes and answers to a second start. A test
 * builds the shell, calls its setup on the fake's main thread and polls for the main window, which
 * comes from a thread of the shell's own. Window state is read back through the main thread, and
 * posted work is settled before it is checked. Environment variables, the driven clock and the
 * quitting and tray flags belong to the process, so what one test leaves there can reach the next.
 */
#include "launcher/app/window_shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "launcher/app/built_in.h"
#include "launcher/app/config.h"
#include "launcher/app/launcher_state.h"
#include "launcher/app/tray.h"
#include "launcher/testing/fake_services.h"
#include "launcher/testing/loopback_http.h"
#include "launcher/testing/sandbox.h"
#include "platform/webview/fake_application.h"
#include "platform/win/clock.h"

namespace {

using testing_support::FakeServices;
using testing_support::Gate;
using testing_support::Sandbox;
using testing_support::ServicesInstallation;
using WebView::FakeWindow;

class WindowShellTest : public ::testing::Test {
protected:
    // The log goes to the data folder only once that exists, as after a first start. The quitting
    // and tray flags are the process's: each test starts with a launcher that set neither.
    WindowShellTest() {
        std::filesystem::create_directories(sandbox.at("appdata/Vantorel Vovezazid ER"));
        app::set_quitting(false);
        app::set_hidden_to_tray(false);
    }

    // Reads the file anew at each call, so a polled condition sees lines that another thread has
    // written since.
    std::string log() const { return Sandbox::read(sandbox.at("appdata/Vantorel Vovezazid ER/launcher.log")); }

    // The launcher set up in application mode, with its main window created.
    void start_app(bool hidden = false) {
        // The setup returns before the window exists, so only the wait afterwards lets a test use
        // main().
        windows = std::make_unique<app::WindowShell>(app, true, hidden);
        app.run_on_main([&] { windows->setup(); });
        ASSERT_TRUE(eventually([&] { return main() != nullptr; }));
    }

    // Null until the window exists. The lookup writes into a local by reference, which relies on
    // run_on_main finishing the step before it returns.
    FakeWindow* main() {
        FakeWindow* found = nullptr;
        app.run_on_main([&] { found = app.fake_window("main"); });
        return found;
    }

    // A copy of the window's recorded calls in order, taken on the main thread. The window must
    // exist, since the lookup's result is used without a null check.
    std::vector<std::string> operations(const std::string& label) {
        std::vector<std::string> seen;
        app.run_on_main([&] { seen = app.fake_window(label)->operations(); });
        return seen;
    }

    // Bounded by turns, not by time, so it also works while a test drives the clock itself. The
    // condition may run up to 2,000,000 times and must bear repeating; a condition that never
    // holds gives false instead of a hang.
    static bool eventually(const std::function<bool()>& condition) {
        for (int spin = 0; spin < 2000000; ++spin) {
            if (condition()) {
                return true;
            }
            std::this_thread::yield();
        }
        return false;
    }

    // The order matters: the installation refers to the services, and the shell refers to the
    // application. Members are destroyed in reverse, so the shell goes first, while all it uses
    // still exists.
    Sandbox sandbox;
    FakeServices services;
    ServicesInstallation installed{services};
    // The member can share its name with the namespace because a name before "::" is looked up
    // among namespaces and types only: app::emit and app.settle() both work in a test.
    WebView::FakeApplication app;
    std::unique_ptr<app::WindowShell> windows;
};

TEST_F(WindowShellTest, TheMainWindowComesAfterTheStartChecks) {
    start_app();
    // The line is matched in two pieces, since the executable's path between them is not fixed by
    // the test.
    EXPECT_NE(log().find("launcher 1.0.74 started, packaged true, exe "), std::string::npos) << log();
    EXPECT_NE(log().find(", log " + sandbox.root_text() + "\\appdata\\Vantorel Vovezazid ER\\launcher.log"),
              std::string::npos);
    // The helper returns as soon as the window is there, so the single call seen here is the one
    // from the start, not a repeated one.
    EXPECT_EQ(services.calls_of("check_running_games"), std::vector<std::string>{"at start"});

    const WebView::WindowSpec& spec = main()->spec();
    EXPECT_EQ(spec.page, "renderer/index.html");
    EXPECT_EQ(spec.title, "Vantorel Vovezazid ER");
    EXPECT_EQ(std::vector<int>({spec.width, spec.height, spec.min_width, spec.min_height}),
              std::vector<int>({1280, 760, 1100, 680}));
    // Created invisible: the window is shown by the page-load handler once the page has painted.
    EXPECT_FALSE(spec.visible);
    EXPECT_FALSE(spec.decorated);
    EXPECT_TRUE(spec.transparent);
    EXPECT_TRUE(spec.centered);
    EXPECT_EQ(spec.data_folder, sandbox.root_text() + "\\appdata\\Vantorel Vovezazid ER\\webview");
    ASSERT_EQ(spec.scripts.size(), 1u);
    EXPECT_EQ(spec.scripts[0].source, app::bridge_script_text());
    EXPECT_TRUE(spec.scripts[0].top_frame_only);
}

// The remote configuration comes first: while its answer is held back, no window exists and no
// running game has been looked for; the page then starts with that configuration.
TEST_F(WindowShellTest, TheMainWindowWaitsForTheRemoteConfiguration) {
    auto gate = std::make_shared<Gate>();
    // Atomic because the server's handler reads it on another thread while the test replaces it
    // below.
    std::atomic<const char*> overlay{R"({"brand":"Remote brand"})"};
    testing_support::LoopbackHttp remote([&](httplib::Server& server, const testing_support::LoopbackHttp&) {
        server.Get("/remote.json", [&](const httplib::Request&, httplib::Response& res) {
            gate->wait();
            res.set_content(overlay.load(), "application/json");
        });
    });
    setenv("VANTOREL_REMOTE_CONFIG_URL", remote.url("/remote.json").c_str(), 1);
    // The start_app helper would not do here: it waits for a window that cannot come while the
    // gate is shut.
    windows = std::make_unique<app::WindowShell>(app, true, false);
    app.run_on_main([&] { windows->setup(); });
    // Once the request is held at the gate, the missing window and the missing check prove the
    // order; without this wait they might only mean that the thread had not got that far.
    ASSERT_TRUE(gate->wait_for_waiters(1)) << "the configuration is asked for";
    EXPECT_EQ(main(), nullptr);
    EXPECT_TRUE(services.calls_of("check_running_games").empty());
    gate->open();
    ASSERT_TRUE(eventually([&] { return main() != nullptr; }));
    EXPECT_EQ(config::load_config()["brand"], "Remote brand");
    EXPECT_EQ(services.calls_of("check_running_games"), std::vector<std::string>{"at start"});

    overlay = "{}";  // the next tests start without it
    // Fetching again replaces the configuration held by the process. It must come before the
    // variable is cleared, while the address still leads to the loopback server.
    config::fetch_remote_config();
    unsetenv("VANTOREL_REMOTE_CONFIG_URL");
}

TEST_F(WindowShellTest, TheMainWindowExistsFromItsCreationToItsClose) {
    EXPECT_FALSE(app::has_main_window());
    // The service's answer decides what a user's close does: true holds the window open, false
    // lets it go, and the launcher then ends with code 0.
    services.answer("keep_main_window_on_close", true);
    start_app();
    EXPECT_TRUE(app::has_main_window());
    app.user_closes("main");
    EXPECT_TRUE(app::has_main_window());  // held open
    services.answer("keep_main_window_on_close", false);
    app.user_closes("main");
    EXPECT_FALSE(app::has_main_window());
    EXPECT_EQ(app.exit_code(), 0);
}

TEST_F(WindowShellTest, RunningGamesAreCheckedEveryThirtySecondsOnTheLaunchersClock) {
    // Driven before the shell starts, so that its thread's first wait is already on this clock.
    Win::DriveSteadyClock();
    start_app();
    // One sleeper means the thread has made its first check and is waiting. Moving the clock
    // earlier would spend the time before the wait began.
    ASSERT_TRUE(eventually([] { return Win::ClockSleeperCount() == 1; }));
    // 29,999,000,000 ns is 29.999 s, one millisecond short of the interval, so no second check may
    // come yet.
    Win::AdvanceSteadyClock(29'999'000'000);
    ASSERT_TRUE(eventually([] { return Win::ClockSleeperCount() == 1; }));
    EXPECT_EQ(services.calls_of("check_running_games").size(), 1u);
    // The last 1,000,000 ns complete the 30 s.
    Win::AdvanceSteadyClock(1'000'000);
    ASSERT_TRUE(eventually([&] { return services.calls_of("check_running_games").size() == 2; }));
    EXPECT_EQ(services.calls_of("check_running_games").back(), "later");
    // Destroyed here rather than with the fixture, so that the shell goes while the clock is still
    // driven.
    windows.reset();
    Win::ReleaseSteadyClock();
}

TEST_F(WindowShellTest, AWindowThatCannotBeMadeEndsTheLauncherWithOne) {
    app.fail_window_creation("no web view");
    // Built by hand, since no window will ever appear for start_app to wait on. The failure arises
    // on the shell's own thread, so the exit code has to be polled for.
    windows = std::make_unique<app::WindowShell>(app, true, false);
    app.run_on_main([&] { windows->setup(); });
    ASSERT_TRUE(eventually([&] { return app.exit_code().has_value(); }));
    EXPECT_EQ(app.exit_code(), 1);
    EXPECT_NE(log().find("window error no web view"), std::string::npos);
}

TEST_F(WindowShellTest, TheWizardIsMadeAtOnceWithTheMainWindowsLook) {
    // The hidden flag is set, yet the wizard is still made. It is looked up without polling
    // because the setup itself creates it, with no start checks before it.
    windows = std::make_unique<app::WindowShell>(app, false, true);
    app.run_on_main([&] { windows->setup(); });
    FakeWindow* wizard = nullptr;
    app.run_on_main([&] { wizard = app.fake_window("installer"); });
    ASSERT_NE(wizard, nullptr);
    const WebView::WindowSpec& spec = wizard->spec();
    EXPECT_EQ(spec.page, "installer/index.html");
    EXPECT_EQ(spec.title, "Vantorel Vovezazid ER Setup");
    EXPECT_EQ(std::vector<int>({spec.width, spec.height}), std::vector<int>({860, 540}));
    EXPECT_EQ(spec.data_folder, sandbox.root_text() + "\\tmp\\vantorel-installer-webview");
    EXPECT_FALSE(spec.decorated);
    EXPECT_EQ(spec.scripts.size(), 1u);
    EXPECT_TRUE(services.calls_of("check_running_games").empty());
}

// A window shows once its page has painted, never at the finished load alone: before that it
// would show an empty frame. The UI test's script goes in at the finished load.
TEST_F(WindowShellTest, PagesShowTheirWindowOncePaintedUnlessStartedHidden) {
    // Here at_load holds the calls expected after the started and finished stages together, and
    // at_paint those that painting adds.
    struct Row {
        bool hidden;
        bool uitest;
        std::vector<std::string> at_load;
        std::vector<std::string> at_paint;
    };
    const Row rows[] = {
        {false, false, {}, {"show", "focus"}},
        {true, false, {}, {}},
        {false, true, {"evaluate"}, {"show", "focus"}},
        {true, true, {"evaluate"}, {}},
    };
    for (const Row& row : rows) {
        if (row.uitest) {
            setenv("LAUNCHER_UITEST", "C:\\report.json", 1);
        } else {
            unsetenv("LAUNCHER_UITEST");
        }
        FakeWindow window(WebView::WindowSpec{});
        app::on_main_page_load(window, WebView::PageLoad::Started, row.hidden);
        app::on_main_page_load(window, WebView::PageLoad::Finished, row.hidden);
        EXPECT_EQ(window.operations(), row.at_load) << row.hidden << row.uitest;
        app::on_main_page_load(window, WebView::PageLoad::Painted, row.hidden);
        // The window keeps its whole history, so the second expectation is both lists joined: the
        // third row gives "evaluate" at the load, then "evaluate", "show", "focus" after painting.
        std::vector<std::string> all = row.at_load;
        all.insert(all.end(), row.at_paint.begin(), row.at_paint.end());
        EXPECT_EQ(window.operations(), all) << row.hidden << row.uitest;
    }
    // LAUNCHER_UITEST is still set from the last row, which is why the script is expected here.
    // The second turn stands for a reload: the script goes in again and the window is shown again.
    FakeWindow wizard(WebView::WindowSpec{});
    for (int load = 0; load < 2; ++load) {
        app::on_wizard_page_load(wizard, WebView::PageLoad::Finished);
        app::on_wizard_page_load(wizard, WebView::PageLoad::Painted);
    }
    EXPECT_EQ(wizard.operations(),
              (std::vector<std::string>{"evaluate", "show", "focus", "evaluate", "show", "focus"}));
    EXPECT_EQ(wizard.evaluated().front(), app::uitest_script_text());

    unsetenv("VANTOREL_TEST_ROOT");  // outside test mode the UI test never runs
    FakeWindow outside(WebView::WindowSpec{});
    app::on_wizard_page_load(outside, WebView::PageLoad::Finished);
    app::on_wizard_page_load(outside, WebView::PageLoad::Painted);
    EXPECT_EQ(outside.operations(), (std::vector<std::string>{"show", "focus"}));
    setenv("VANTOREL_TEST_ROOT", sandbox.root_text().c_str(), 1);
}

TEST_F(WindowShellTest, TheUiTestsStepsReachThePageAsAJsonValue) {
    struct Row {
        const char* steps;
        // What must stand before the script in the evaluated text. It is empty when the steps are
        // cut-off JSON or a value other than an array; the script then runs without them.
        std::string prefix;
    };
    const Row rows[] = {
        {R"([{"click":"#play"},{"pause":100}])", R"(window.__vantorelUiSteps = [{"click":"#play"},{"pause":100}];)" "\n"},
        // Text that would end the script statement arrives as a string inside the value.
        {R"([{"until":"</script>\u2028;alert(1)//"}])",
         R"(window.__vantorelUiSteps = [{"until":"</script>\u2028;alert(1)//"}];)" "\n"},
        {"[{\"click\":", ""},
        {R"({"click":"#play"})", ""},
    };
    setenv("LAUNCHER_UITEST", "C:\\report.json", 1);
    for (const Row& row : rows) {
        setenv("LAUNCHER_UITEST_STEPS", row.steps, 1);
        FakeWindow window(WebView::WindowSpec{});
        app::install_uitest_script(window);
        // Steps and script must arrive in one evaluation, so the steps are in place when the
        // script starts.
        ASSERT_EQ(window.evaluated().size(), 1u) << row.steps;
        EXPECT_EQ(window.evaluated().front(), row.prefix + std::string(app::uitest_script_text())) << row.steps;
    }
    unsetenv("LAUNCHER_UITEST_STEPS");
    unsetenv("LAUNCHER_UITEST");
}

TEST_F(WindowShellTest, EventsBeforeTheSetupAreDropped) {
    // Never set up, so it is not the process's shell: both its own methods and the free function
    // app::emit_inst_progress must come to nothing.
    app::WindowShell early(app, true, false);
    early.emit("launch-status", "x");
    app::emit_inst_progress(0.5, "a");
    early.show_main_window();
    early.exit(3);
    // Lets any posted work run first; otherwise an event still waiting in the queue would pass as
    // dropped.
    app.settle();
    EXPECT_TRUE(app.events().empty());
    EXPECT_FALSE(app.exit_code());
}

TEST_F(WindowShellTest, ProgressThatIsNotFiniteReachesThePagesAsNull) {
    start_app();
    // JSON has no NaN, so the first element of the pair becomes null while the text beside it is
    // kept.
    app::emit_inst_progress(std::nan(""), "x");
    app::inst_progress_callback(0.25, "bin\\a.dll");
    app::emit("update-progress", nullptr);
    app.settle();
    std::vector<std::string> seen;
    for (const WebView::RecordedEvent& event : app.events()) {
        seen.push_back(event.window + " " + event.event + " " + event.payload);
    }
    // The path holds one backslash, which JSON writes as two; the raw strings show the payload
    // exactly as the page receives it.
    EXPECT_EQ(seen, (std::vector<std::string>{R"(main inst:progress [null,"x"])",
                                              R"(main inst:progress [0.25,"bin\\a.dll"])",
                                              "main update-progress null"}));
}

TEST_F(WindowShellTest, TheTrayIsMadeOnceAndEveryRequestHidesTheWindow) {
    start_app();
    // Painting shows the window, so that the two requests below have a visible one to hide.
    app.load_page("main", WebView::PageLoad::Painted);
    windows->ensure_tray();
    windows->ensure_tray();
    app.settle();
    ASSERT_EQ(app.trays_created().size(), 1u);
    const WebView::TraySpec tray = app.trays_created()[0];
    EXPECT_EQ(tray.id, "main");
    EXPECT_EQ(tray.tooltip, "Vantorel Vovezazid ER");
    EXPECT_EQ(tray.icon_png, app::tray_icon_png());
    ASSERT_EQ(tray.menu.size(), 2u);
    EXPECT_EQ(tray.menu[0].id + "=" + tray.menu[0].text, "open=Открыть");
    EXPECT_EQ(tray.menu[1].id + "=" + tray.menu[1].text, "exit=Выход");
    // Two requests make one tray but two hides: an existing tray must not cut the hiding short.
    EXPECT_EQ(operations("main"), (std::vector<std::string>{"show", "focus", "hide", "hide"}));

    app::set_hidden_to_tray(true);
    // Minimized first to prove that opening restores the window before showing it; showing alone
    // would leave it minimized.
    app.run_on_main([&] { main()->minimize(); });
    app.click_tray_menu("open");
    app.settle();
    EXPECT_EQ(operations("main"),
              (std::vector<std::string>{"show", "focus", "hide", "hide", "minimize", "unminimize", "show", "focus"}));
    EXPECT_FALSE(app::hidden_to_tray());

    app.click_tray_menu("exit");
    app.settle();
    EXPECT_EQ(app.exit_code(), 0);
}

TEST_F(WindowShellTest, OnlyALeftClickOrDoubleClickShowsTheWindow) {
    using Kind = WebView::TrayIconEvent::Kind;
    using Button = WebView::MouseButton;
    // A left click counts only with its last field true, a left double click with it false too.
    // The other buttons do not show the window.
    const std::pair<WebView::TrayIconEvent, bool> rows[] = {
        {{Kind::Click, Button::Left, true}, true},    {{Kind::Click, Button::Left, false}, false},
        {{Kind::DoubleClick, Button::Left, false}, true}, {{Kind::Click, Button::Right, true}, false},
        {{Kind::DoubleClick, Button::Right, true}, false}, {{Kind::Click, Button::Middle, true}, false},
    };
    for (const auto& [event, shows] : rows) {
        EXPECT_EQ(app::tray_click_shows(event), shows);
    }
}

TEST_F(WindowShellTest, AMissingTrayStillHidesTheWindow) {
    app.fail_tray_creation("no notification area");
    start_app();
    windows->ensure_tray();
    app.settle();
    EXPECT_TRUE(app.trays_created().empty());
    // No page load was played in this test, so hiding is the only call recorded.
    EXPECT_EQ(operations("main"), std::vector<std::string>{"hide"});
    EXPECT_NE(log().find("tray error no notification area"), std::string::npos);
}

TEST_F(WindowShellTest, TheExitOfTheLauncherLogsStopsThePresenceAndDropsTheTray) {
    for (bool watching : {false, true}) {
        // Each round has its own services and application, so the calls of "stop_presence" are
        // counted from zero.
        FakeServices fresh;
        ServicesInstallation scoped(fresh);
        fresh.answer("watch_active", watching);
        WebView::FakeApplication shell;
        app::WindowShell launcher(shell, true, false);
        shell.run_on_main([&] {
            launcher.setup();
            launcher.build_tray();
        });
        EXPECT_TRUE(shell.tray_alive());
        // Cleared because the first round leaves it set; otherwise the second could not show that
        // on_exit sets it.
        app::set_quitting(false);
        shell.run_on_main([&] { launcher.on_exit(); });
        EXPECT_TRUE(app::quitting());
        EXPECT_FALSE(shell.tray_alive());
        EXPECT_EQ(fresh.calls_of("stop_presence").size(), 1u);
    }
    // The line break tells the short message from the longer one, which goes on with a comma. The
    // log gathers both rounds, so it is read after the loop.
    EXPECT_NE(log().find("launcher quitting\n"), std::string::npos) << log();
    EXPECT_NE(log().find("launcher quitting, the game is still running: the mod will be removed on the next start"),
              std::string::npos);
}

TEST_F(WindowShellTest, TheWizardsExitStartsTheStoredSelfRemovalOnce) {
    app::WindowShell wizard(app, false, false);
    app.run_on_main([&] { wizard.on_exit(); });
    // With no command stored, the exit starts nothing.
    EXPECT_TRUE(services.calls_of("start_self_delete").empty());
    app::PendingUninstallCommand::instance().store("C:\\T\\remove.vbs");
    app.run_on_main([&] { wizard.on_exit(); });
    // The first exit takes the stored command out, so a second finds none and the removal is not
    // started twice.
    app.run_on_main([&] { wizard.on_exit(); });
    EXPECT_EQ(services.calls_of("start_self_delete"), std::vector<std::string>{"C:\\T\\remove.vbs"});
    EXPECT_FALSE(app::quitting());
}

TEST_F(WindowShellTest, ALaterStartShowsTheWindowOrLaunches) {
    struct Row {
        std::vector<std::string> args;
        bool autolaunch;
        std::string project;
    };
    // The argument after the first "--autolaunch" is taken as it stands, even when empty or
    // another option: "--hidden" becomes the project. With "b" and then "c" given, "b" wins.
    // "--autolaunch=other" is a different argument and asks for no launch.
    const Row rows[] = {
        {{}, false, ""},
        {{"launcher.exe"}, false, ""},
        {{"launcher.exe", "--autolaunch"}, true, "cyber"},
        {{"launcher.exe", "--autolaunch", "other"}, true, "other"},
        {{"launcher.exe", "--autolaunch", ""}, true, ""},
        {{"launcher.exe", "--autolaunch", "--hidden"}, true, "--hidden"},
        {{"launcher.exe", "--autolaunch=other"}, false, ""},
        {{"launcher.exe", "--hidden", "--autolaunch", "b", "--autolaunch", "c"}, true, "b"},
    };
    for (const Row& row : rows) {
        app::InstanceRequest request = app::read_instance_args(row.args);
        EXPECT_EQ(request.autolaunch, row.autolaunch) << row.args.size();
        EXPECT_EQ(request.project, row.project);
    }

    start_app(true);
    services.answer("game_launch", util::Json::parse(R"({"ok":false,"reason":"need_login"})"));
    windows->handle_instance_args({"launcher.exe", "--autolaunch"});
    // The launch runs on its own thread and logs only once it has the result, so after this wait
    // the service call is surely recorded.
    ASSERT_TRUE(eventually([&] { return log().find("autolaunch ") != std::string::npos; }));
    EXPECT_NE(log().find(R"(autolaunch {"ok":false,"reason":"need_login"})"), std::string::npos) << log();
    EXPECT_EQ(services.calls_of("game_launch"), std::vector<std::string>{"cyber"});
    // Checked before the next request: an automatic launch leaves the window alone, even when the
    // launch is refused.
    EXPECT_TRUE(operations("main").empty());

    windows->handle_instance_args({"launcher.exe"});
    app.settle();
    EXPECT_EQ(operations("main"), (std::vector<std::string>{"show", "focus"}));
}

}  // namespace
