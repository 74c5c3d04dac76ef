/*
 * Runs the web interface on one thread of its own, which loads the CEF runtime, finds the game
 * window, hooks Present, attaches the input, starts CEF and creates the browser once a view size
 * is known. It then sleeps until Stop and takes CEF down on the same thread. Start launches that
 * thread; Stop raises the stop flag, wakes whichever wait the thread is in, joins it and only then
 * removes the hooks. SetViewSize feeds in the size from the render thread. They meet in one
 * HostState, whose mutex guards the size and whose flags are atomic.
 */
#include "plugin/webui/browser/host.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/browser/cef_app.h"
#include "platform/win/clock.h"
#include "platform/win/command_line.h"
#include "platform/win/errors.h"
#include "platform/win/library_loading.h"
#include "platform/win/processes.h"
#include "platform/win/text.h"
#include "platform/win/window.h"
#include "plugin/core/base/command_line.h"
#include "plugin/core/base/log.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/cef_start.h"
#include "plugin/webui/browser/client.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/browser/host_thread_state.h"
#include "plugin/webui/browser/interface_source.h"
#include "plugin/webui/browser/overlay_calls.h"
#include "plugin/webui/browser/shared_frame.h"
#include "plugin/webui/shared/boot_log.h"
#include "plugin/webui/shared/host_switches.h"
#include "plugin/webui/shots/capture.h"

namespace WebUI {
namespace {

// 2400 attempts at 250 ms each make about ten minutes.
constexpr int kWindowSearchAttempts = 2400;
constexpr uint32_t kWindowSearchPauseMs = 250;
constexpr char16_t kGameWindowClass[] = u"W2ViewportClass";

// A zero width or height means that no size has been reported yet. The atomics can be read without
// the mutex, but `stop` is set under it because the condition variable's waits test it.
struct HostState {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::atomic<bool> cefInitialized{false};
    uint32_t viewWidth = 0;
    uint32_t viewHeight = 0;
    std::thread thread;
};

// Never destroyed, so the state stays valid during static destruction, where the destructor of a
// still joinable thread would end the process.
HostState& Host() {
    static auto* state = new HostState();
    return *state;
}

std::string CefFolder() { return PluginFolder() + "\\cef"; }

Win::HMODULE LoadRuntime() {
    std::u16string path = Win::Widen(CefFolder() + "\\libcef.dll");
    // The flag makes Windows look for libcef.dll's own dependencies in its folder instead of the
    // game's. It needs the full path given here.
    return Win::LoadLibraryExW(path.c_str(), nullptr, Win::LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The module's delay-load notification hook: binds the runtime's imports ("libcef.dll", any
// letter case) to P\cef\libcef.dll; none for every other library and notification.
Win::HMODULE DelayLoadCef(unsigned notification, Win::DelayLoadInfo* info) {
    if (notification != Win::dliNotePreLoadLibrary || !info || !info->szDll) return nullptr;
    std::string name = info->szDll;
    // Lowers ASCII letters only, whatever the locale: "LibCEF.DLL" becomes "libcef.dll".
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    if (name != "libcef.dll") return nullptr;
    return LoadRuntime();
}

struct WindowSearch {
    uint32_t processId;
    Win::HWND found = nullptr;
};

// Returning true keeps the enumeration going, false ends it. A match belongs to this process, has
// no owner window, as a dialog would, and has the game's window class.
bool MatchGameWindow(Win::HWND window, intptr_t parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    uint32_t processId = 0;
    Win::GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId || Win::GetWindow(window, Win::GW_OWNER)) return true;
    // If the class name can't be read, the buffer stays empty and the window is passed over.
    char16_t className[64] = {};
    Win::GetClassNameW(window, className, 64);
    if (std::u16string_view(className) != kGameWindowClass) return true;
    search->found = window;
    return false;
}

// At most 2400 attempts a quarter of a second apart; a stop ends the search at once.
Win::HWND FindGameWindow() {
    HostState& host = Host();
    for (int attempt = 0; attempt < kWindowSearchAttempts; ++attempt) {
        if (host.stop.load()) return nullptr;
        WindowSearch search{Win::GetCurrentProcessId()};
        Win::EnumWindows(MatchGameWindow, reinterpret_cast<intptr_t>(&search));
        if (search.found) return search.found;
        // This pause is on the clock and not on `wake`, so Stop has to wake the clock's waiters as
        // well.
        Win::WaitOnClock(kWindowSearchPauseMs, [&host] { return host.stop.load(); });
    }
    return nullptr;
}

// Has to pass before Cef::Init, since a runtime with another API hash can't be called reliably. A
// null hash counts as a mismatch.
bool RuntimeMatches() {
    const char* hash = cef_api_hash(CEF_API_VERSION);
    return hash && std::string_view(hash) == CEF_API_HASH_PLATFORM;
}

// Waits under the host mutex for the stop, or for a size when `forSize`.
void WaitForStop(bool forSize) {
    HostState& host = Host();
    std::unique_lock lock(host.mutex);
    // The condition is tested before sleeping, so a size or stop that came earlier is not missed,
    // and a wake without cause goes back to sleep.
    host.wake.wait(lock, [&] { return host.stop.load() || (forSize && host.viewWidth && host.viewHeight); });
}

void RunBrowser(Win::HWND window) {
    HostState& host = Host();
    WaitForStop(true);
    // The wait also ends on a stop, possibly with no size at all, so no browser may be created
    // then.
    if (host.stop.load()) return;
    // Events sent before the first page has loaded wait for it.
    MarkFirstLoadPending();
    if (!Cef::CreateBrowser(window)) {
        Log("the browser could not be created, WebUI disabled");
        // No first page will load now, so the events held back for it are let go here. The thread
        // then stays until Stop, and CEF is shut down at unload as usual.
        FlushPendingEmits();
        WaitForStop(false);
        return;
    }
    host.ready.store(true);
    WaitForStop(false);
}

// The order limits what a failure leaves behind: without the runtime nothing in the game is
// touched, and once the input is attached each early return detaches it again. Init and Shutdown
// are both called here because CEF wants them on the same thread.
void HostThread() {
    BootLog("host thread, loading cef\\libcef.dll");
    if (!LoadRuntime()) {
        BootLog("libcef.dll load failed " + std::to_string(Win::GetLastError()));
        Log("cef\\libcef.dll not found, WebUI disabled");
        return;
    }
    BootLog("libcef loaded, waiting for window");
    Win::HWND window = FindGameWindow();
    if (!window) return;
    BootLog("window found, installing Present hooks");
    if (!OverlayHooks().InstallHooks()) {
        BootLog("Present hook failed");
        Log("Present hook failed, WebUI disabled");
        return;
    }
    BootLog("hooks ok, attaching input");
    OverlayHooks().AttachInput(window);
    if (!RuntimeMatches()) {
        Log("the browser runtime does not match API version " + std::to_string(CEF_API_VERSION) + ", WebUI disabled");
        OverlayHooks().DetachInput();
        return;
    }
    BootLog(std::string("CefInitialize ") + Cef::kStartPage);
    if (!Cef::Init(CefFolder())) {
        Log("CefInitialize failed");
        OverlayHooks().DetachInput();
        return;
    }
    BootLog("CEF ready");
    Log(std::string("CEF ready, page ") + Cef::kStartPage + ", " + UiSource::VersionText(Source().Active()));
    RunBrowser(window);
    // Cleared before the teardown, so that size changes and DevTools requests no longer go to the
    // browser.
    Host().ready.store(false);
    OverlayHooks().DetachInput();
    Cef::Shutdown();
}

// The hook is in place before any runtime function can be called.
[[maybe_unused]] const bool delayLoadHookInstalled = [] {
    Win::SetDelayLoadNotifyHook(DelayLoadCef);
    return true;
}();

// An exception leaving a thread's function would end the whole game. One caught here skips the
// rest of HostThread, including its DetachInput, which Stop then makes up for.
void GuardedHostThread() {
    try {
        HostThread();
    } catch (const std::exception&) {
        BootLog("C++ exception in WebUI host thread");
    } catch (...) {
        BootLog("unknown exception in WebUI host thread");
    }
}

}  // namespace

void Start() {
    bool active = Vantorel::IsMultiplayerEnabled();
    BootLog(active ? "plugin load, active=1" : "plugin load, active=0");
    if (!active || !IsEnabled()) {
        BootLog("WebUI off by config");
        return;
    }
    BootLog("WebUI start");
    // The previous thread must have been joined by Stop: assigning over a joinable std::thread
    // ends the process.
    Host().thread = std::thread(GuardedHostThread);
}

void Stop() {
    HostState& host = Host();
    {
        std::lock_guard lock(host.mutex);
        // Set under the mutex, as otherwise the host thread could find the flag down, miss the
        // notification and then sleep for good. The lock is released before the join because the
        // thread needs it to leave its wait.
        host.stop.store(true);
    }
    host.wake.notify_all();
    Win::WakeClockWaiters();
    // Joined before the hooks go, so the thread can't install them after their removal.
    if (host.thread.joinable()) host.thread.join();
    // Also when the host thread ended after attaching the input: no window procedure may be left
    // in the plug-in's code once it is unloaded.
    OverlayHooks().DetachInput();
    OverlayHooks().RemoveHooks();
    // The hooks are off, so no frame hands the screenshot writer a new shot.
    Shots::StopWriter();
}

// The text goes in as an argument, so a percent sign in a page's message is not read as a format.
void Log(const std::string& text) { Vantorel::Log::Info("[webui] %s", text.c_str()); }

bool IsReady() { return Host().ready.load(); }

bool IsCefInitialized() { return Host().cefInitialized.load(); }

void SetCefInitialized(bool initialized) { Host().cefInitialized.store(initialized); }

void SetViewSize(uint32_t width, uint32_t height) {
    HostState& host = Host();
    {
        std::lock_guard lock(host.mutex);
        if (width == host.viewWidth && height == host.viewHeight) return;
        host.viewWidth = width;
        host.viewHeight = height;
    }
    // Runs after the host mutex is released, so clearing a large frame does not hold up the host
    // thread or ViewSize.
    ResizeFrame(GetSharedFrame(), width, height);
    host.wake.notify_all();
    if (host.ready.load()) Cef::NotifyResized();
}

void ViewSize(uint32_t& width, uint32_t& height) {
    HostState& host = Host();
    // One lock for both values, so a caller never gets a new width with an old height.
    std::lock_guard lock(host.mutex);
    width = host.viewWidth;
    height = host.viewHeight;
}

bool IsDevMode() {
    static const bool devMode = DevModeIn(Win::GetCommandLineA());
    return devMode;
}

void ShowDevTools() {
    if (IsReady() && IsDevMode()) Cef::OpenDevTools();
}

// Call it after Stop has joined the thread. With `stop` still set, the next Start would give up at
// the window search.
void ResetHostForTesting() {
    HostState& host = Host();
    std::lock_guard lock(host.mutex);
    host.stop.store(false);
    host.ready.store(false);
    host.viewWidth = 0;
    host.viewHeight = 0;
}

}  // namespace WebUI
