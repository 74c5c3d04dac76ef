/*
 * Takes the host through start, failure and unload against a test overlay, runtime and clock, and
 * checks the exact boot lines, log lines and order of calls that each path leaves. Since the host
 * works on its own thread, tests wait for a log line, an overlay call or a clock sleeper before
 * they act, and mostly read results after Stop has joined it. Further fixtures change the command
 * line to cover developer mode and an inactive plug-in. The last ones check the on/off switch and
 * the choice of the CEF subprocess file without starting the host.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/win/clock.h"
#include "plugin/webui/browser/cef_start.h"
#include "plugin/webui/browser/host_test_fixture.h"
#include "plugin/webui/browser/shared_frame.h"
#include "plugin/webui/shared/host_switches.h"

namespace {

class WebUIHostTest : public WebUITesting::WebUIHostTest {
protected:
    // The runtime is up, but the overlay reported no size yet.
    void StartWithoutSize() {
        LayOutRuntime();
        Control().Reset();
        // Without a size the host thread stays in its first wait, with CEF started but no browser
        // asked for.
        overlay_.reportSize = false;
        window_ = CreateGameWindow();
        WebUI::Start();
        // The host logs this line just before it waits for a size, so on return CEF is known to be
        // up.
        ASSERT_TRUE(WaitForLog("[webui] CEF ready, page vantorel://ui/index.html, built-in"));
    }
};
using Lines = std::vector<std::string>;

// The boot lines shared by the active starts below. Start writes the first two before it creates
// the thread that writes the third, so their order is fixed.
const Lines kStartLines = {"plugin load, active=1", "WebUI start", "host thread, loading cef\\libcef.dll"};

// Takes the first list by value, so kStartLines itself is never extended.
Lines Concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool Contains(const Lines& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

// No runtime is laid out, so the load fails with 126, Windows' code for a module not found. The
// host returns before touching the overlay, and both recorded calls come from Stop.
TEST_F(WebUIHostTest, WithoutTheRuntimeTheGameRunsOnWithoutAnInterface) {
    WebUI::Start();
    WebUI::Stop();
    EXPECT_EQ(BootLines(), Concat(kStartLines, {"libcef.dll load failed 126"}));
    EXPECT_EQ(Log(), Lines{"[webui] cef\\libcef.dll not found, WebUI disabled"});
    EXPECT_FALSE(WebUI::IsReady());
    // The input is given back and the hooks removed at unload whatever the host reached.
    EXPECT_EQ(overlay_.Calls(), (Lines{"DetachInput", "RemoveHooks"}));
}

TEST_F(WebUIHostTest, UnloadDuringTheWindowSearchEndsItWithoutAFailureLine) {
    // The runtime is there but no game window is created, so the host gets as far as the search
    // and stays in it.
    LayOutRuntime();
    Win::DriveSteadyClock();  // the search pauses until the test moves the clock, which it never does
    WebUI::Start();
    while (Win::ClockSleeperCount() == 0) std::this_thread::yield();
    // Time stands still here, so the search can end just because Stop wakes the clock's sleepers.
    // Without that wake the join would hang.
    WebUI::Stop();
    Win::ReleaseSteadyClock();
    EXPECT_EQ(BootLines(), Concat(kStartLines, {"libcef loaded, waiting for window"}));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(overlay_.Calls(), (Lines{"DetachInput", "RemoveHooks"}));
}

// Stop ends the wait for a size, and RunBrowser returns without asking for a browser. CEF had been
// started, though, so it must still be shut down, exactly once.
TEST_F(WebUIHostTest, UnloadBeforeASizeShutsTheRuntimeDownOnceWithoutABrowser) {
    ASSERT_NO_FATAL_FAILURE(StartWithoutSize());
    WebUI::Stop();
    Lines record = Control().Record();
    EXPECT_EQ(std::count(record.begin(), record.end(), "CefShutdown"), 1);
    EXPECT_FALSE(Contains(record, "CreateBrowser vantorel://ui/index.html"));
    for (const std::string& line : record) EXPECT_FALSE(line.starts_with("thread affinity")) << line;
    EXPECT_EQ(BootLines(), Concat(kStartLines, {"libcef loaded, waiting for window", "window found, installing Present hooks",
                                                "hooks ok, attaching input", "CefInitialize vantorel://ui/index.html",
                                                "CEF ready"}));
    EXPECT_FALSE(WebUI::IsReady());
}

TEST_F(WebUIHostTest, ALateSizeBringsTheBrowserUp) {
    ASSERT_NO_FATAL_FAILURE(StartWithoutSize());
    EXPECT_FALSE(Control().HasBrowser());
    // Comes from the test's thread, as the overlay's report would from the render thread, and
    // wakes the waiting host thread. The view rectangle must then give this size.
    WebUI::SetViewSize(1920, 1080);
    ASSERT_TRUE(Control().WaitForBrowser());
    EXPECT_EQ(Control().ViewRect().width, 1920);
    EXPECT_EQ(Control().ViewRect().height, 1080);
}

TEST_F(WebUIHostTest, FailingHooksEndTheHostWithTheirLines) {
    LayOutRuntime();
    overlay_.installResult = false;
    window_ = CreateGameWindow();
    WebUI::Start();
    // Stopping earlier could end the window search before the hooks are tried, and the expected
    // lines would be missing.
    ASSERT_TRUE(overlay_.WaitFor("InstallHooks"));
    WebUI::Stop();
    EXPECT_EQ(BootLines(), Concat(kStartLines, {"libcef loaded, waiting for window",
                                                "window found, installing Present hooks", "Present hook failed"}));
    EXPECT_EQ(Log(), Lines{"[webui] Present hook failed, WebUI disabled"});
    // The input was never attached, so the one DetachInput is Stop's.
    EXPECT_EQ(overlay_.Calls(), (Lines{"InstallHooks", "DetachInput", "RemoveHooks"}));
}

// The exception leaves HostThread and is caught by its guard. Stop joins the thread before the
// boot lines are read, so the guard's line is sure to be there and to be the last.
TEST_F(WebUIHostTest, AThrownExceptionEndsTheHostWithOneBootLine) {
    LayOutRuntime();
    overlay_.throwOnInstall = true;
    window_ = CreateGameWindow();
    WebUI::Start();
    ASSERT_TRUE(overlay_.WaitFor("InstallHooks"));
    WebUI::Stop();
    Lines boot = BootLines();
    // A fatal check, because back() on an empty list is undefined.
    ASSERT_FALSE(boot.empty());
    EXPECT_EQ(boot.back(), "C++ exception in WebUI host thread");
    EXPECT_EQ(overlay_.Calls(), (Lines{"InstallHooks", "DetachInput", "RemoveHooks"}));
}

TEST_F(WebUIHostTest, ARuntimeOfAnotherApiVersionIsNeverStarted) {
    LayOutRuntime();
    Control().Reset();
    Control().SetApiHash("another-runtime");
    window_ = CreateGameWindow();
    WebUI::Start();
    ASSERT_TRUE(WaitForLog("[webui] the browser runtime does not match API version 15600, WebUI disabled"));
    WebUI::Stop();
    EXPECT_FALSE(Contains(Control().Record(), "CefInitialize"));
    // The input was attached before the version check, so the host detaches it when giving up, and
    // Stop does so again at unload.
    EXPECT_EQ(overlay_.Calls(), (Lines{"InstallHooks", "AttachInput", "DetachInput", "DetachInput", "RemoveHooks"}));
}

// CEF starts but refuses the browser. The host must not report ready, yet it stays in its wait so
// that CEF is shut down once at unload.
TEST_F(WebUIHostTest, ARefusedBrowserLeavesTheInterfaceNotReady) {
    LayOutRuntime();
    Control().Reset();
    Control().SetCreateBrowserResult(false);
    window_ = CreateGameWindow();
    WebUI::Start();
    ASSERT_TRUE(WaitForLog("[webui] the browser could not be created, WebUI disabled"));
    EXPECT_FALSE(WebUI::IsReady());
    // The emit has no browser to go to. It must neither fail nor show up among the host calls,
    // which stay empty through Stop too, as there is nothing to close.
    WebUI::Emit("hud:toast", "{}");
    WebUI::Stop();
    Lines record = Control().Record();
    EXPECT_EQ(std::count(record.begin(), record.end(), "CefShutdown"), 1);
    EXPECT_TRUE(Control().HostCalls().empty());
}

TEST_F(WebUIHostTest, TheRuntimeStartsWithTheSettingsSwitchesAndScheme) {
    StartBrowser();
    CefSettings settings = Control().Settings();
    const std::string cef = "C:\\game\\red4ext\\plugins\\VantorelMP\\cef";
    EXPECT_TRUE(settings.no_sandbox);
    EXPECT_EQ(settings.browser_subprocess_path.ToString(), cef + "\\cefsubprocess.exe");
    EXPECT_TRUE(settings.multi_threaded_message_loop);
    EXPECT_TRUE(settings.windowless_rendering_enabled);
    EXPECT_EQ(settings.root_cache_path.ToString(), "C:\\Users\\player\\AppData\\Local\\VantorelRP\\cef");
    // CEF needs the cache folder to be the root cache folder or to be inside it, hence "ui" below
    // "cef".
    EXPECT_EQ(settings.cache_path.ToString(), "C:\\Users\\player\\AppData\\Local\\VantorelRP\\cef\\ui");
    EXPECT_FALSE(settings.persist_session_cookies);
    EXPECT_EQ(settings.locale.ToString(), "ru");
    EXPECT_EQ(settings.log_file.ToString(), cef + "\\cef_debug.log");
    // Without developer mode the runtime logs errors only, and the port 0 below leaves remote
    // debugging off.
    EXPECT_EQ(settings.log_severity, LOGSEVERITY_ERROR);
    EXPECT_EQ(settings.resources_dir_path.ToString(), cef);
    EXPECT_EQ(settings.locales_dir_path.ToString(), cef + "\\locales");
    EXPECT_EQ(settings.remote_debugging_port, 0);
    EXPECT_EQ(settings.background_color, 0u);

    Lines record = Control().Record();
    // The order matters: the switches and the scheme have to be known while CEF initialises, the
    // scheme's factory can be registered only afterwards, and the browser comes last because its
    // first page already needs that factory.
    Lines expected = {"switch disable-gpu", "switch disable-gpu-compositing", "switch disable-extensions",
                      "switch disable-background-networking", "switch host-resolver-rules=MAP * ~NOTFOUND",
                      "switch autoplay-policy=no-user-gesture-required", "switch lang=ru", "scheme vantorel 89",
                      "CefInitialize", "factory vantorel ui", "CreateBrowser vantorel://ui/index.html"};
    // Compares the start of the record and leaves later lines open. The min() keeps a short record
    // from being read past its end, so it fails as unequal instead.
    EXPECT_EQ(Lines(record.begin(), record.begin() + std::min(record.size(), expected.size())), expected);

    CefWindowInfo window = Control().WindowInfo();
    EXPECT_TRUE(window.windowless_rendering_enabled);
    EXPECT_EQ(window.parent_window, window_);
    EXPECT_EQ(window.runtime_style, CEF_RUNTIME_STYLE_ALLOY);
    // With shared textures off, CEF delivers frames as pixel buffers to the paint callback, which
    // is what fills the shared frame.
    EXPECT_FALSE(window.shared_texture_enabled);
    EXPECT_EQ(Control().BrowserSettings().windowless_frame_rate, 60);
    EXPECT_EQ(Control().BrowserSettings().background_color, 0u);

    EXPECT_EQ(BootLines(), Concat(kStartLines, {"libcef loaded, waiting for window", "window found, installing Present hooks",
                                                "hooks ok, attaching input", "CefInitialize vantorel://ui/index.html",
                                                "CEF ready"}));
    EXPECT_TRUE(WebUI::IsReady());

    WebUI::Stop();
    // The 1 is CEF's force-close argument: the page is not asked whether it wants to stay.
    EXPECT_EQ(Control().HostCalls(), Lines{"CloseBrowser 1"});
    EXPECT_EQ(Control().Record().back(), "CefShutdown");
    EXPECT_FALSE(WebUI::IsReady());
    // The first DetachInput comes from the host thread on its way out, the second from Stop after
    // the join.
    EXPECT_EQ(overlay_.Calls(), (Lines{"DetachInput", "DetachInput", "RemoveHooks"}));
}

// The runtime never confirms the close, so the shutdown has to give up waiting by itself and still
// reach CefShutdown.
TEST_F(WebUIHostTest, ABrowserThatNeverReportsClosingDoesNotHoldTheShutdown) {
    StartBrowser();
    Control().SetIgnoreClose(true);
    Win::DriveSteadyClock();
    // Stop blocks the test's thread, so another one has to move the clock. It waits for a sleeper
    // before each step, as a step made while nobody sleeps would not count as a waited check.
    std::thread clock([] {
        // Moves the clock on whenever the shutdown waits: 40 checks of 50 ms.
        for (int step = 0; step < 40; ++step) {
            while (Win::ClockSleeperCount() == 0) std::this_thread::yield();
            Win::AdvanceSteadyClock(50'000'000);
        }
    });
    int64_t before = Win::SteadyClockNs();
    WebUI::Stop();
    int64_t waited = Win::SteadyClockNs() - before;
    clock.join();
    Win::ReleaseSteadyClock();
    // The clock moves only in the helper's steps, so the wait can be checked exactly: 40 times 50
    // ms is 2 seconds.
    EXPECT_EQ(waited, 40 * 50'000'000LL);
    EXPECT_EQ(Control().Record().back(), "CefShutdown");
}

TEST_F(WebUIHostTest, TheViewSizeClearsTheFrameOnlyWhenItChanges) {
    StartBrowser();
    WebUI::SharedFrame& frame = WebUI::GetSharedFrame();
    // Every byte is 0xFF, so any clearing of the frame shows at once.
    std::vector<uint8_t> red(1280 * 720 * 4, 0xFF);
    Control().Paint(PET_VIEW, {{0, 0, 1280, 720}}, red, 1280, 720);
    {
        std::lock_guard lock(frame.mutex);
        // Takes the paint's damage away, so that a dirty flag seen later can only come from the
        // size report.
        frame.dirty = false;
    }
    // The same size returns early: the pixels stay, the frame stays clean and the browser hears
    // nothing.
    WebUI::SetViewSize(1280, 720);
    {
        std::lock_guard lock(frame.mutex);
        EXPECT_FALSE(frame.dirty);
        EXPECT_EQ(frame.pixels[0], 0xFF);
    }
    EXPECT_TRUE(Control().HostCalls().empty());
    // A new size gives a zeroed buffer of 800 x 600 x 4 = 1,920,000 bytes, dirty over its whole
    // area, so that the old picture is replaced everywhere. Being ready, the browser is told as
    // well.
    WebUI::SetViewSize(800, 600);
    {
        std::lock_guard lock(frame.mutex);
        EXPECT_EQ(frame.pixels.size(), 800u * 600 * 4);
        EXPECT_TRUE(std::all_of(frame.pixels.begin(), frame.pixels.end(), [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(frame.dirty);
        EXPECT_EQ(std::tuple(frame.x0, frame.y0, frame.x1, frame.y1), std::tuple(0, 0, 800, 600));
    }
    EXPECT_EQ(Control().HostCalls(), (Lines{"WasResized", "Invalidate 0"}));
}

class WebUIDevModeTest : public WebUITesting::WebUIHostTest {
protected:
    // The switch is looked for anywhere in the raw line, so the trailing X does not prevent the
    // match.
    std::string CommandLine() override { return "Cyberpunk2077.exe --vantorel-token=abc --vantorel-devuiX"; }
};

TEST_F(WebUIDevModeTest, DeveloperModeLogsMoreAndOpensTheDebuggingPort) {
    StartBrowser();
    EXPECT_EQ(Control().Settings().log_severity, LOGSEVERITY_INFO);
    EXPECT_EQ(Control().Settings().remote_debugging_port, 9229);
    // The same warning that goes unlogged in normal mode is logged here.
    Control().Console(LOGSEVERITY_WARNING, "careful", "vantorel://ui/app.js", 3);
    EXPECT_EQ(Log(), Lines{"[webui] console: careful (vantorel://ui/app.js:3)"});
    WebUI::ShowDevTools();
    EXPECT_EQ(Control().HostCalls(), Lines{"ShowDevTools Vantorel WebUI DevTools style=16cf0000 client=1 at=0,0"});
}

// The switch matches as plain text: a longer word that contains it counts, a shorter one does not.
TEST(WebUISwitchTest, TheCommandLineDecidesBeforeTheOptionsFile) {
    EXPECT_TRUE(WebUI::DevModeIn("game.exe --vantorel-devui"));
    EXPECT_TRUE(WebUI::DevModeIn("game.exe --vantorel-devuimore"));
    EXPECT_FALSE(WebUI::DevModeIn("game.exe --vantorel-dev"));
}

class WebUIEnableTest : public testing::Test {
protected:
    bool Enabled(const std::string& commandLine, std::optional<std::string> ini) {
        // A new machine for each call, so that no options file is left over from the row before.
        Win::TemporaryMachine machine;
        std::filesystem::path folder = machine.Root() / "drive_c" / "P";
        std::filesystem::create_directories(folder);
        // No value means no file, while an empty string makes an empty file. Binary mode keeps the
        // \r\n of a row exactly as written.
        if (ini) std::ofstream(folder / "vantorel.ini", std::ios::binary) << *ini;
        WebUI::SetPluginFolderForTesting("C:\\P");
        Win::SetCommandLine(commandLine);
        bool enabled = WebUI::IsEnabled();
        // The folder setting outlasts this call, so it is put back before the temporary machine
        // goes.
        WebUI::SetPluginFolderForTesting("");
        return enabled;
    }
};

TEST_F(WebUIEnableTest, SwitchTable) {
    // A value on the command line beats the file, and just a plain 0 switches off: "00" and "off"
    // leave the interface on. An empty value, as in "= x", falls back to the file, and quotes
    // round the value are dropped. In the file the last entry wins and a carriage return is
    // ignored, but a space before the name or on either side of the 0 keeps the line from
    // counting. With no setting the interface is on.
    const std::tuple<std::string, std::optional<std::string>, bool> cases[] = {
        {"game.exe --vantorel-webui=0", "webui=1\n", false},
        {"game.exe --vantorel-webui=00", "webui=0\n", true},
        {"game.exe --vantorel-webui=1", "webui=0\n", true},
        {"game.exe --vantorel-webui=off", std::nullopt, true},
        {"game.exe --vantorel-webui= x", "webui=0\n", false},
        {"game.exe --vantorel-webui=\"0\"", std::nullopt, false},
        {"game.exe", "webui=0\r\n", false},
        {"game.exe", "webui=0\nwebui=1\n", true},
        {"game.exe", "webui=1\nwebui=0", false},
        {"game.exe", "webui= 0\n", true},
        {"game.exe", "webui=0 \n", true},
        {"game.exe", " webui=0\n", true},
        {"game.exe", "", true},
        {"game.exe", std::nullopt, true},
    };
    for (const auto& [commandLine, ini, enabled] : cases) {
        EXPECT_EQ(Enabled(commandLine, ini), enabled) << commandLine << " / " << ini.value_or("(no file)");
    }
}

class WebUIInactiveTest : public WebUITesting::WebUIHostTest {
protected:
    // Unlike the developer mode line, this one has no token switch, and the plug-in reports
    // active=0.
    std::string CommandLine() override { return "Cyberpunk2077.exe"; }
};

TEST_F(WebUIInactiveTest, AnInactivePluginStartsNoThreadAndStillRemovesTheHooks) {
    // The runtime is laid out so that its absence can't be the reason why no thread starts.
    LayOutRuntime();
    WebUI::Start();
    // There is no thread to join, but the input and the hooks are still given back.
    WebUI::Stop();
    EXPECT_EQ(BootLines(), (Lines{"plugin load, active=0", "WebUI off by config"}));
    EXPECT_EQ(overlay_.Calls(), (Lines{"DetachInput", "RemoveHooks"}));
}

// `Delivered` is the file beside the plug-in, `Private` the copy that CEF is to start. The helpers
// use paths of the test's real file system, while cef_ names the same folder the way the plug-in
// sees it.
class SubprocessPathTest : public WebUITesting::WebUIHostTest {
protected:
    std::filesystem::path Delivered() { return pluginHost_ / "cefsubprocess.exe"; }
    std::filesystem::path Private() { return pluginHost_ / "cef" / "vantorel_cefsubprocess.exe"; }
    static void Write(const std::filesystem::path& file, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next call reads them.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::string cef_ = "C:\\game\\red4ext\\plugins\\VantorelMP\\cef";
};

TEST_F(SubprocessPathTest, ThePrivateCopyFollowsTheOneBesideThePlugin) {
    std::filesystem::create_directories(pluginHost_ / "cef");
    const std::string fallback = cef_ + "\\cefsubprocess.exe";
    const std::string privateCopy = cef_ + "\\vantorel_cefsubprocess.exe";
    const std::string updated = "[webui] cef subprocess: cef\\vantorel_cefsubprocess.exe updated from the plugin folder";

    EXPECT_EQ(WebUI::Cef::SubprocessPath(cef_), fallback);  // nothing beside the plug-in
    EXPECT_EQ(Log(), Lines{"[webui] cef subprocess: no cefsubprocess.exe next to the plugin, using cef\\cefsubprocess.exe"});

    ClearLog();
    Write(Delivered(), "v1");
    EXPECT_EQ(WebUI::Cef::SubprocessPath(cef_), privateCopy);  // different (missing): copied
    EXPECT_EQ(Read(Private()), "v1");
    EXPECT_EQ(Log(), Lines{updated});

    ClearLog();
    // The write time is kept because equal contents alone would not show whether the file had been
    // written again.
    auto written = std::filesystem::last_write_time(Private());
    EXPECT_EQ(WebUI::Cef::SubprocessPath(cef_), privateCopy);  // equal: nothing written
    EXPECT_EQ(std::filesystem::last_write_time(Private()), written);
    EXPECT_TRUE(Log().empty());

    // "v2" is as long as "v1", so comparing sizes would miss the change; the contents have to be
    // compared.
    Write(Delivered(), "v2");
    EXPECT_EQ(WebUI::Cef::SubprocessPath(cef_), privateCopy);
    EXPECT_EQ(Read(Private()), "v2");
    // The finished copy must leave no ".new" file behind.
    EXPECT_FALSE(std::filesystem::exists(Private().string() + ".new"));

    ClearLog();
    // The first call would copy anyway, as "v2" and an empty file differ. The second one finds two
    // empty files and must copy again, hence two equal log lines.
    Write(Delivered(), "");
    EXPECT_EQ(WebUI::Cef::SubprocessPath(cef_), privateCopy);  // empty files never count as equal
    EXPECT_EQ(WebUI::Cef::SubprocessPath(cef_), privateCopy);
    EXPECT_EQ(Log(), (Lines{updated, updated}));
}

TEST_F(SubprocessPathTest, AFailedCopyFallsBackWithTheSystemError) {
    // A folder can't be replaced by a file, so the copy fails at its target although the source is
    // readable.
    std::filesystem::create_directories(Private());  // a folder where the copy must go
    Write(Delivered(), "v1");
    EXPECT_EQ(WebUI::Cef::SubprocessPath(cef_), cef_ + "\\cefsubprocess.exe");
    Lines log = Log();
    // Fatal, because the checks below read log[0]. They look at the text on both sides of the
    // system error and leave the error itself open.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("[webui] cef subprocess: copy to cef\\vantorel_cefsubprocess.exe failed ")) << log[0];
    EXPECT_TRUE(log[0].ends_with(", using cef\\cefsubprocess.exe")) << log[0];
    EXPECT_FALSE(std::filesystem::exists(Private().string() + ".new"));
    // Two files that can't be read are not equal, even under the same name.
    EXPECT_FALSE(WebUI::Cef::FilesEqual(cef_ + "\\missing.exe", cef_ + "\\missing.exe"));
}

}  // namespace
