// The launcher's application on the real shell (GTK and WebKitGTK on a virtual display), with
// test pages and scripted services: what the X server shows of its windows, and what pages see of
// the command channel and the events.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "launcher/app/blocking_pool.h"
#include "launcher/app/run.h"
#include "launcher/app/shell.h"
#include "launcher/testing/fake_services.h"
#include "launcher/testing/loopback_http.h"
#include "launcher/testing/sandbox.h"
#include "platform/webview/fake_application.h"
#include "platform/webview/gtk_application.h"
#include "tests/support/eventually.h"
#include "tests/support/x_display.h"

namespace {

using testing_support::FakeServices;
using testing_support::Gate;
using testing_support::LoopbackHttp;
using testing_support::Sandbox;
using testing_support::ServicesInstallation;
using TestSupport::AwaitWindow;
using TestSupport::DescribeWindow;
using TestSupport::Eventually;
using TestSupport::kWebViewStartLimit;

// A page that tells the services when it has loaded.
constexpr const char* kLoadedPage =
    "<!doctype html><html><head><title>test</title></head><body><p>page</p><script>"
    "addEventListener('load', () => window.__vantorelShell.invoke('game_running', {id: 'loaded'}));"
    "</script></body></html>";

// The real shell, except that its tray is a recording one whose clicks the test fires: this
// machine has no notification area.
class RecordingTrayShell final : public WebView::Application {
public:
    // Keeps a reference, so the real shell must outlive this one; run() declares it first for that
    // reason.
    explicit RecordingTrayShell(WebView::Application& real) : real_(real) {}

    void post(std::function<void()> task) override { real_.post(std::move(task)); }
    bool on_main_thread() const override { return real_.on_main_thread(); }
    void exit(int code) override { real_.exit(code); }
    void emit(std::string event, std::string payload) override { real_.emit(std::move(event), std::move(payload)); }
    void emit_to(std::string window, std::string event, std::string payload) override {
        real_.emit_to(std::move(window), std::move(event), std::move(payload));
    }
    std::optional<std::string> choose_file(const std::string& window, const WebView::FileDialog& dialog) override {
        return real_.choose_file(window, dialog);
    }
    std::optional<std::string> choose_folder(const std::string& window, const std::string& start) override {
        return real_.choose_folder(window, start);
    }
    void set_command_handler(std::function<bool(WebView::Invocation&)> handler) override {
        real_.set_command_handler(std::move(handler));
    }
    WebView::Window* create_window(const WebView::WindowSpec& spec, std::string* error) override {
        return real_.create_window(spec, error);
    }
    WebView::Window* window(std::string_view label) override { return real_.window(label); }
    int run(std::function<void()> on_start, std::function<void()> on_exit) override {
        return real_.run(std::move(on_start), std::move(on_exit));
    }

    // The one call that does not reach the real shell. Each specification is kept, because its
    // callbacks are what menu() and click() fire later.
    std::unique_ptr<WebView::Tray> create_tray(const WebView::TraySpec& spec, std::string* error) override {
        std::lock_guard lock(mutex_);
        // A failed attempt adds nothing to the specifications, so trays() counts successful
        // creations alone.
        if (failure_) {
            *error = *failure_;
            return nullptr;
        }
        specs_.push_back(spec);
        return std::make_unique<WebView::FakeTray>(spec, [] {});
    }

    // Takes no lock, so it has to be called before the driver thread and the application start, as
    // run() does.
    void fail(std::string error) { failure_ = std::move(error); }
    // Counts the icons created so far, not the icons that exist now: a result of 1 after several
    // closes means that the first icon was reused.
    size_t trays() {
        std::lock_guard lock(mutex_);
        return specs_.size();
    }
    // Fires a menu item or a click of the last tray on the main thread.
    void menu(const std::string& item) {
        // The tray is looked up when the task runs, not when it is posted. A tray must have been
        // created by then, since last() reads the back of the list. The item is copied into the
        // task because the caller's string may be gone.
        post([this, item] { last().on_menu(item); });
    }
    void click(const WebView::TrayIconEvent& event) {
        post([this, event] { last().on_icon(event); });
    }

private:
    // Returns a copy, so the lock is released before the callback runs. A callback that creates a
    // tray can then take the same mutex without a deadlock.
    WebView::TraySpec last() {
        std::lock_guard lock(mutex_);
        return specs_.back();
    }

    WebView::Application& real_;
    // Guards the specifications, which create_tray() fills while the driver thread counts them
    // through trays().
    std::mutex mutex_;
    std::vector<WebView::TraySpec> specs_;
    std::optional<std::string> failure_;
};

bool shown(const std::string& id) { return TestSupport::OnScreen(id); }
// Asks for an unmapped window, which is not simply the opposite of shown(): the hidden-start test
// checks the two separately. The description is dereferenced unchecked, so the window must still
// exist.
bool hidden(const std::string& id) { return DescribeWindow(id)->map_state == "IsUnMapped"; }

// Gives each test a sandbox, scripted services and a set of pages, and runs the application on
// them. A test changes the pages, the gate or the tray failure first, then calls run() with a
// driver, and checks the exit code, the recorded service calls and the log afterwards.
class RealWindows : public ::testing::Test {
protected:
    // Creates the folder that log() reads from; the sandbox member is already constructed when
    // this body runs.
    RealWindows() { std::filesystem::create_directories(sandbox.at("appdata/Vantorel Vovezazid ER")); }

    // Runs the launcher's application in `mode` on a GTK shell with the test's pages (and a
    // recording tray); `driver` runs beside it and ends it. The exit code.
    int run(const std::string& mode, bool hidden, const std::function<void(RecordingTrayShell&)>& driver) {
        WebView::AppContext context;
        context.product_name = "Vantorel Vovezazid ER";
        context.identifier = "invalid.vantorel.launcher.test";
        context.event_windows = {"main", "installer"};
        // Serves the pages from the map by their full path, so a page in /renderer that asks for
        // "checks.js" is looked up as "/renderer/checks.js". A path that is not in the map has no
        // asset.
        context.assets = [this](std::string_view path) -> std::optional<WebView::Asset> {
            // Holds back one page by blocking the asset request until the test opens the gate.
            // With no gate set, nothing is held.
            if (path == held_path && page_gate) {
                page_gate->wait();
            }
            auto found = pages.find(std::string(path));
            if (found == pages.end()) {
                return std::nullopt;
            }
            return WebView::Asset{found->second, path.ends_with(".js") ? "text/javascript" : "text/html"};
        };
        std::string error;
        std::unique_ptr<WebView::Application> shell = WebView::CreateGtkApplication(context, &error);
        // Leaves before the driver thread exists, so there is nothing to join; the -1 also fails
        // the caller's check of the exit code.
        if (!shell) {
            ADD_FAILURE() << error;
            return -1;
        }
        RecordingTrayShell tray_shell(*shell);
        if (tray_failure) {
            tray_shell.fail(*tray_failure);
        }
        // run_application() occupies this thread until the application ends, so the driver needs
        // one of its own and reaches the windows through post().
        std::thread beside([&] {
            driver(tray_shell);
            // A driver stopped by a failed check has not ended the application.
            if (::testing::Test::HasFatalFailure()) {
                // A failed ASSERT only returns from the driver, and without this call
                // run_application() would keep waiting. The code 1 also fails the caller's check
                // for 0.
                tray_shell.exit(1);
            }
        });
        int code = app::run_application(tray_shell, mode, hidden, nullptr);
        // The driver uses tray_shell and the locals by reference, so it must finish before they
        // are destroyed.
        beside.join();
        return code;
    }

    // The test page calls game_running from its load handler, so a recorded call means that the
    // load event has fired.
    bool loaded() { return !services.calls_of("game_running").empty(); }

    std::string log() const { return Sandbox::read(sandbox.at("appdata/Vantorel Vovezazid ER/launcher.log")); }

    Sandbox sandbox;
    FakeServices services;
    // Declared after the services, so the installation ends before the services it refers to are
    // destroyed.
    ServicesInstallation installed{services};
    // Both entry pages have a default; a test replaces an entry before run() to load its own page.
    std::map<std::string, std::string> pages{{"/renderer/index.html", kLoadedPage},
                                             {"/installer/index.html", kLoadedPage}};
    std::string held_path;
    std::shared_ptr<Gate> page_gate;
    // Read once at the start of run(), so it must be set before that call.
    std::optional<std::string> tray_failure;
};

// The window exists, out of sight, while its page is held back; only the painted page shows it,
// at its size in the middle of the screen, with the focus and its minimum size.
TEST_F(RealWindows, TheMainWindowShowsOnlyOnceItsPageHasLoaded) {
    held_path = "/renderer/index.html";
    page_gate = std::make_shared<Gate>();
    int code = run("app", false, [&](RecordingTrayShell& shell) {
        std::optional<std::string> id = AwaitWindow("Vantorel Vovezazid ER");
        ASSERT_TRUE(id);
        // Once a waiter is at the gate, the page's request is known to be held, so the check that
        // follows cannot pass merely because it came too early or fail because the page was
        // already there.
        ASSERT_TRUE(page_gate->wait_for_waiters(1, int(std::chrono::milliseconds(kWebViewStartLimit).count())));
        EXPECT_FALSE(shown(*id));
        page_gate->open();

        ASSERT_TRUE(Eventually([&] { return shown(*id); }));
        // From here on this variable hides the function shown() inside the driver, so the
        // visibility checks have to come before it.
        std::optional<TestSupport::XWindow> shown = DescribeWindow(*id);
        auto [screen_width, screen_height] = TestSupport::ScreenSize();
        EXPECT_EQ(shown->width, 1280);
        EXPECT_EQ(shown->height, 760);
        // Centred on the screen: on one of 1920 by 1080, for example, the window starts at x = 320
        // and y = 160.
        EXPECT_EQ(shown->x, (screen_width - 1280) / 2);
        EXPECT_EQ(shown->y, (screen_height - 760) / 2);
        EXPECT_EQ(TestSupport::MinimumSize(*id), (std::pair<int, int>{1100, 680}));
        EXPECT_TRUE(Eventually([&] { return TestSupport::FocusedWindow() == *id; }));
        EXPECT_TRUE(Eventually([&] { return loaded(); }));
        shell.exit(0);
    });
    EXPECT_EQ(code, 0);
    // The start in app mode looks for games that are already running; the wizard test expects no
    // such call.
    EXPECT_EQ(services.calls_of("check_running_games").front(), "at start");
}

// The page's load ends, its own script then holds the page's thread in a request that the test
// answers only later: the window stays out of sight until the page has painted its first frame.
TEST_F(RealWindows, TheMainWindowShowsNoEmptyFrameBeforeThePagePaints) {
    // Shared between the server's handler and the test, so the gate lives as long as either still
    // uses it.
    auto held = std::make_shared<Gate>();
    LoopbackHttp paint_holder([held](httplib::Server& server, const LoopbackHttp&) {
        server.Get("/hold", [held](const httplib::Request&, httplib::Response& res) {
            held->wait();
            // The page comes from the launcher's own scheme, so this request goes to another
            // origin and needs the header to be allowed to read the answer.
            res.set_header("Access-Control-Allow-Origin", "*");
            res.set_content("go", "text/plain");
        });
    });
    // The request is synchronous (the false argument), so it blocks the page's thread and with it
    // painting. The zero timeout lets the load handler return first, which puts the page in the
    // state under test: loaded but not yet painted.
    pages["/renderer/index.html"] =
        "<!doctype html><html><head><title>test</title></head><body><p>page</p><script>"
        "addEventListener('load', () => {"
        "  window.__vantorelShell.invoke('game_running', {id: 'loaded'});"
        "  setTimeout(() => {"
        "    const request = new XMLHttpRequest();"
        "    request.open('GET', '" + paint_holder.url("/hold") + "', false);"
        "    try { request.send(); } catch (error) {}"
        "  }, 0);"
        "});"
        "</script></body></html>";
    int code = run("app", false, [&](RecordingTrayShell& shell) {
        std::optional<std::string> id = AwaitWindow("Vantorel Vovezazid ER");
        ASSERT_TRUE(id);
        // The waiter proves that the page's thread is stuck in the request, and loaded() that its
        // load event came before. Both must hold for the next check to mean anything.
        ASSERT_TRUE(held->wait_for_waiters(1, int(std::chrono::milliseconds(kWebViewStartLimit).count())));
        ASSERT_TRUE(Eventually([&] { return loaded(); }));
        EXPECT_FALSE(shown(*id)) << "loaded, not painted";
        held->open();
        EXPECT_TRUE(Eventually([&] { return shown(*id); }));
        shell.exit(0);
    });
    EXPECT_EQ(code, 0);
}

// Waits for the load first, since that is the moment at which a normal start would go on to show
// the window. The window must then also become unmapped, not just stay out of sight.
TEST_F(RealWindows, AHiddenStartIsNeverShownByTheLoad) {
    int code = run("app", true, [&](RecordingTrayShell& shell) {
        std::optional<std::string> id = AwaitWindow("Vantorel Vovezazid ER");
        ASSERT_TRUE(id);
        ASSERT_TRUE(Eventually([&] { return loaded(); }, kWebViewStartLimit));
        EXPECT_FALSE(shown(*id));
        EXPECT_TRUE(Eventually([&] { return hidden(*id); })) << "out of sight only until the first paint";
        shell.exit(0);
    });
    EXPECT_EQ(code, 0);
}

// Runs the setup mode, which opens the wizard and no main window. The empty search for the shorter
// title relies on whole titles being matched, because the wizard's own title begins with it.
TEST_F(RealWindows, TheWizardShowsAtItsSize) {
    int code = run("install", false, [&](RecordingTrayShell& shell) {
        std::optional<std::string> id = AwaitWindow("Vantorel Vovezazid ER Setup");
        ASSERT_TRUE(id);
        ASSERT_TRUE(Eventually([&] { return shown(*id); }, kWebViewStartLimit));
        std::optional<TestSupport::XWindow> shown = DescribeWindow(*id);
        EXPECT_EQ(shown->width, 860);
        EXPECT_EQ(shown->height, 540);
        EXPECT_TRUE(Eventually([&] { return TestSupport::FocusedWindow() == *id; }));
        EXPECT_TRUE(TestSupport::FindWindows("Vantorel Vovezazid ER").empty());
        shell.exit(0);
    });
    EXPECT_EQ(code, 0);
    // The wizard does not look for running games, unlike a start in app mode.
    EXPECT_TRUE(services.calls_of("check_running_games").empty());
}

// A page's checks of the shell's interface, reported through one game_detect call.
constexpr const char* kChecksPage =
    "<!doctype html><html><head><title>checks</title></head><body><script src=\"checks.js\"></script></body></html>";
// Collects its results in one object and sends them as JSON text in the id of a game_detect call,
// because that argument has to be a string. settle() turns a promise into {ok} or {error}, so an
// expected rejection does not stop the script. The waits give events and navigations time to
// happen before the result is read. The two attempts to leave the page come last, and the report
// can be sent only if the page survived them.
constexpr const char* kChecksScript = R"js(
const shell = window.__vantorelShell;
const report = {};
const settle = (promise) => promise.then((value) => ({ ok: value }), (error) => ({ error }));
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
(async () => {
  report.keys = Object.keys(shell);
  report.config = (await settle(shell.invoke('config'))).ok.version;
  report.number = await settle(shell.invoke('game_detect', { id: 5 }));
  report.unknown = await settle(shell.invoke('nope'));
  report.bytes = await settle(shell.invoke('settings_set', new Uint8Array([1, 2, 3])));
  const heard = [];
  const id = await shell.listen('inst:progress', (event) => heard.push(event));
  const own = [];
  await shell.listen('page-event', (event) => own.push(event.payload));
  await shell.emit('page-event', { from: 'page' });
  await shell.emitToWindow('main', 'page-event', 2);
  report.install = await settle(shell.invoke('inst_install', { opts: {} }));
  await wait(200);
  report.heard = heard;
  report.own = own;
  await shell.stopListening('inst:progress', id);
  await shell.invoke('inst_install', { opts: {} });
  await wait(200);
  report.afterStop = heard.length;
  location.href = 'https://example.invalid/';
  await wait(300);
  const link = document.createElement('a');
  link.href = 'file:///etc/passwd';
  document.body.appendChild(link);
  link.click();
  await wait(300);
  report.href = location.href;
  shell.invoke('game_detect', { id: JSON.stringify(report) });
})();
)js";

TEST_F(RealWindows, PagesReachTheCommandsAndEventsThroughTheShellOnly) {
    pages["/renderer/index.html"] = kChecksPage;
    pages["/renderer/checks.js"] = kChecksScript;
    // Each install sends two progress events and then its result, so the page should hear exactly
    // two before it stops listening.
    services.answer("install_launcher", util::Json::parse(R"({"progress":[[null,"x"],[0.5,"y"]],"done":{"ok":true}})"));
    int code = run("app", false, [&](RecordingTrayShell& shell) {
        EXPECT_TRUE(Eventually([&] { return !services.calls_of("game_detect").empty(); }, kWebViewStartLimit));
        shell.exit(0);
    });
    EXPECT_EQ(code, 0);
    std::vector<std::string> reports = services.calls_of("game_detect");
    // The earlier call with the number 5 is refused before it reaches the services, so the report
    // is the single recorded call.
    ASSERT_EQ(reports.size(), 1u);
    util::Json report = util::Json::parse(reports[0]);
    EXPECT_EQ(report["keys"].dump(), R"(["invoke","listen","stopListening","emit","emitToWindow"])");
    EXPECT_EQ(report["config"], "1.0.74");
    EXPECT_EQ(report["number"]["error"],
              "invalid args `id` for command `game_detect`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(report["unknown"]["error"], "command nope not found");
    EXPECT_EQ(report["bytes"]["error"],
              "invalid args `patch` for command `settings_set`: command settings_set expected a value for key patch "
              "but the IPC call used a bytes payload");
    EXPECT_EQ(report["install"]["ok"].dump(), R"({"ok":true})");
    EXPECT_EQ(report["heard"].dump(), R"([{"event":"inst:progress","payload":[null,"x"]},)"
                                      R"({"event":"inst:progress","payload":[0.5,"y"]}])");
    // The object was sent with emit and the 2 with emitToWindow to "main"; one listener hears
    // both, in order.
    EXPECT_EQ(report["own"].dump(), R"([{"from":"page"},2])");
    // The second install ran after stopListening; had the listener stayed, its two events would
    // make this 4.
    EXPECT_EQ(report["afterStop"], 2);
    // Neither the https address nor the clicked file link moved the page away from its own
    // address.
    EXPECT_EQ(report["href"], "vantorel-app://localhost/renderer/index.html");
}

// A close while a game is watched keeps the launcher in one tray icon; the tray brings the window
// back and ends the launcher.
TEST_F(RealWindows, AHeldCloseHidesTheWindowIntoOneTrayIcon) {
    services.answer("keep_main_window_on_close", true);
    // Does during the scripted answer what keeping the window needs: the flag is set and the tray
    // requested, which hides the window.
    services.act("keep_main_window_on_close", [] {
        app::set_hidden_to_tray(true);
        app::ensure_tray();
    });
    int code = run("app", false, [&](RecordingTrayShell& shell) {
        std::optional<std::string> id = AwaitWindow("Vantorel Vovezazid ER");
        ASSERT_TRUE(id);
        ASSERT_TRUE(Eventually([&] { return shown(*id); }, kWebViewStartLimit));
        // The driver is not on the main thread, so the close request is posted there.
        auto close = [&] { shell.post([&] { shell.window("main")->request_close(); }); };
        close();
        ASSERT_TRUE(Eventually([&] { return hidden(*id); }));
        close();
        // Waits until the second close has reached the services; counting the icons sooner could
        // miss a second one.
        EXPECT_TRUE(Eventually([&] { return services.calls_of("keep_main_window_on_close").size() == 2; }));
        EXPECT_EQ(shell.trays(), 1u);

        shell.menu("open");
        EXPECT_TRUE(Eventually([&] { return shown(*id); }));
        // Opening from the tray goes through the call that clears the flag, which the scripted
        // close had set.
        EXPECT_FALSE(app::hidden_to_tray());
        close();
        ASSERT_TRUE(Eventually([&] { return hidden(*id); }));
        // A left click on the icon must bring the window back just as the menu item does.
        shell.click({WebView::TrayIconEvent::Kind::Click, WebView::MouseButton::Left, true});
        EXPECT_TRUE(Eventually([&] { return shown(*id); }));
        EXPECT_EQ(shell.trays(), 1u);
        // The driver never calls exit() itself, so run() returns only if this menu item ends the
        // launcher.
        shell.menu("exit");
    });
    EXPECT_EQ(code, 0);
    EXPECT_NE(log().find("launcher quitting"), std::string::npos);
}

TEST_F(RealWindows, WithoutATrayTheWindowIsStillHidden) {
    tray_failure = "no notification area";
    services.answer("keep_main_window_on_close", true);
    // Asks for the tray alone and leaves the flag as it is; the window must be hidden although
    // create_tray() fails.
    services.act("keep_main_window_on_close", [] { app::ensure_tray(); });
    int code = run("app", false, [&](RecordingTrayShell& shell) {
        std::optional<std::string> id = AwaitWindow("Vantorel Vovezazid ER");
        ASSERT_TRUE(id);
        ASSERT_TRUE(Eventually([&] { return shown(*id); }, kWebViewStartLimit));
        shell.post([&] { shell.window("main")->request_close(); });
        EXPECT_TRUE(Eventually([&] { return hidden(*id); }));
        // Polled, because the line is written while the driver runs; its end is the text given in
        // tray_failure.
        EXPECT_TRUE(Eventually([&] { return log().find("tray error no notification area") != std::string::npos; }));
        shell.exit(0);
    });
    EXPECT_EQ(code, 0);
}

TEST_F(RealWindows, ClosingTheLastWindowEndsTheLauncher) {
    // The page closes its own window as soon as it has loaded, and no answer is scripted for
    // keeping it.
    pages["/renderer/index.html"] =
        "<!doctype html><html><body><script>addEventListener('load', () => "
        "window.__vantorelShell.invoke('win_ctl', {a: 'close'}));</script></body></html>";
    // The driver is empty, so run() returns only when closing the window ends the application.
    int code = run("app", false, [&](RecordingTrayShell&) {});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(services.calls_of("keep_main_window_on_close").size(), 1u);
    EXPECT_NE(log().find("launcher quitting"), std::string::npos);
}

// A pool command still at work when the launcher ends answers after the shell is gone: the
// answer is dropped on the way, never delivered through the freed shell.
TEST_F(RealWindows, AnAnswerAfterTheEndReachesNoFreedShell) {
    pages["/renderer/index.html"] =
        "<!doctype html><html><body><script>addEventListener('load', () => "
        "window.__vantorelShell.invoke('game_detect', {id: 'late'}));</script></body></html>";
    // Captured by value in the action, because the held command goes on after run() has returned.
    auto held = std::make_shared<Gate>();
    services.act("game_detect", [held] { held->wait(); });
    int code = run("app", false, [&](RecordingTrayShell& shell) {
        // The recorded call shows that the command has begun and is waiting at the gate before the
        // application is told to end.
        EXPECT_TRUE(Eventually([&] { return !services.calls_of("game_detect").empty(); }, kWebViewStartLimit));
        shell.exit(0);
    });
    EXPECT_EQ(code, 0);
    // Opened only after run() has returned and destroyed its shell, so the answer is certain to
    // come too late.
    held->open();
    app::BlockingPool& pool = app::blocking_pool();
    // All threads idle means that the late command has finished, answer included, before the
    // fixture's services are destroyed.
    EXPECT_TRUE(Eventually([&] { return pool.idle() == pool.threads(); }));
}

}  // namespace
