/*
 * Finds the game's window, brands it once and then guards its title, all on one background thread
 * that ends by itself or on request. Starting and stopping share a single BrandingThread: its flag
 * tells the thread to end, and its event cuts short the pause the thread is in. Both are set back
 * before a new thread starts, so branding can be started again after a stop. The search and the
 * branding pass use none of this state and also work when called directly.
 */
#include "plugin/core/features/window_branding.h"

#include <atomic>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/win/events.h"
#include "platform/win/modules.h"
#include "platform/win/shell_properties.h"
#include "platform/win/text.h"
#include "platform/win/processes.h"
#include "plugin/core/base/command_line.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"

namespace Vantorel {
namespace {

constexpr std::u16string_view kGameWindowClass = u"W2ViewportClass";
// Used as a number of looks, one after each kWatchPauseMs, so it equals seconds only while that
// pause is 1000 ms.
constexpr int kTitleWatchSeconds = 120;
// 1200 searches with 500 ms after each make 600 seconds.
constexpr int kSearchTries = 1200;
constexpr uint32_t kSearchPauseMs = 500;
constexpr uint32_t kWatchPauseMs = 1000;

// The mutex guards the thread object. The flag is atomic because the running thread reads it
// without the mutex, which it must not take: the stopper holds it while joining.
struct BrandingThread {
    std::mutex mutex;  // start and stop
    std::thread thread;
    std::atomic<bool> stop{false};
    // A manual-reset event, unsignalled at first. Once set it stays set, so a stop requested just
    // before the thread begins to wait still ends that wait.
    Win::HANDLE wake = Win::CreateEventW(nullptr, true, false, nullptr);
};

BrandingThread& Branding() {
    // Never deleted, so no destructor runs at process exit; destroying a std::thread that is still
    // joinable would terminate the process.
    static BrandingThread* branding = new BrandingThread();  // as long as the process
    return *branding;
}

// Waits `milliseconds` of the steady clock; false when asked to stop meanwhile.
bool PauseUnlessStopped(uint32_t milliseconds) {
    BrandingThread& branding = Branding();
    if (branding.stop.load()) return false;
    Win::WaitForSingleObject(branding.wake, milliseconds);
    // The result of the wait is not looked at: the flag alone tells an elapsed pause from a stop.
    return !branding.stop.load();
}

bool IsGameWindow(Win::HWND window) {
    // Stays 0 when the window has vanished meanwhile, and so matches no process id of ours.
    uint32_t processId = 0;
    Win::GetWindowThreadProcessId(window, &processId);
    if (processId != Win::GetCurrentProcessId() || !Win::IsWindowVisible(window)) return false;
    if (Win::GetWindow(window, Win::GW_OWNER) != nullptr) return false;
    char16_t className[64];
    int length = Win::GetClassNameW(window, className, 64);
    // A failed call gives length 0 and an empty name, which does not match. A name too long for
    // the buffer is cut to 63 characters, still longer than the 15 looked for.
    return std::u16string_view(className, static_cast<size_t>(length)) == kGameWindowClass;
}

// Called by EnumWindows for each top-level window: true goes on, false ends the enumeration, so
// the first match wins.
bool TakeGameWindow(Win::HWND window, intptr_t found) {
    if (!IsGameWindow(window)) return true;
    *reinterpret_cast<Win::HWND*>(found) = window;
    return false;
}

void RestoreTitle(Win::HWND window) {
    char16_t title[128];
    int length = Win::GetWindowTextW(window, title, 128);
    // Writes only when the title differs, so the window gets no needless title change every
    // second.
    if (std::u16string_view(title, static_cast<size_t>(length)) != kBrandedTitle) {
        Win::SetWindowTextW(window, kBrandedTitle);
    }
}

// Sets the icon loaded at the given size; true when the file gave one.
bool SetIcon(Win::HWND window, const std::u16string& iconFile, uintptr_t which, int widthMetric, int heightMetric) {
    // The handle is not destroyed here, because the window goes on using the icon after the
    // message.
    Win::HANDLE icon = Win::LoadImageW(nullptr, iconFile.c_str(), Win::IMAGE_ICON, Win::GetSystemMetrics(widthMetric),
                                       Win::GetSystemMetrics(heightMetric), Win::LR_LOADFROMFILE);
    if (icon == nullptr) return false;
    Win::SendMessageW(window, Win::WM_SETICON, which, reinterpret_cast<intptr_t>(icon));
    return true;
}

void SetTextProperty(Win::IPropertyStore* store, const Win::PROPERTYKEY& key, const std::u16string& text) {
    Win::PROPVARIANT value;
    // Without a value the property is left as it was, and the others are still set.
    if (Win::FAILED(Win::InitPropVariantFromString(text.c_str(), &value))) return;
    store->SetValue(key, value);
    Win::PropVariantClear(&value);
}

void SetShellProperties(Win::HWND window, const std::u16string& iconFile) {
    // Every successful call, also one that finds COM already initialised on this thread, needs its
    // own CoUninitialize. A failed one must not be balanced, hence the check at the end.
    Win::HRESULT initialised = Win::CoInitializeEx(nullptr, Win::COINIT_APARTMENTTHREADED);
    void* found = nullptr;
    if (Win::SUCCEEDED(Win::SHGetPropertyStoreForWindow(window, Win::IID_IPropertyStore, &found))) {
        auto* store = static_cast<Win::IPropertyStore*>(found);
        SetTextProperty(store, Win::PKEY_AppUserModel_ID, kAppUserModelId);
        SetTextProperty(store, Win::PKEY_AppUserModel_RelaunchDisplayNameResource, kBrandedTitle);
        SetTextProperty(store, Win::PKEY_AppUserModel_RelaunchIconResource, iconFile);
        if (std::string game = Win::GetModuleFileName(nullptr); !game.empty()) {
            // The quotes keep a path with spaces together as one program name. Without a path, no
            // relaunch command is set.
            std::u16string command = u"\"";
            command.append(Win::Widen(game)).append(u"\"");
            SetTextProperty(store, Win::PKEY_AppUserModel_RelaunchCommand, command);
        }
        store->Commit();
        // The store is released before COM is uninitialised below, as an interface must not be
        // used after that.
        store->Release();
    }
    if (Win::SUCCEEDED(initialised)) Win::CoUninitialize();
}

// Puts the title back once a second for two minutes; ends early when asked to stop.
void WatchTitle(Win::HWND window) {
    for (int second = 0; second < kTitleWatchSeconds; ++second) {
        // The pause comes first, so the looks fall at seconds 1 to 120 after the branding pass.
        if (!PauseUnlessStopped(kWatchPauseMs)) return;
        RestoreTitle(window);
    }
}

void BrandWindow() {
    for (int tries = 0; !Branding().stop.load();) {
        if (Win::HWND window = FindGameWindow()) {
            ApplyWindowBranding(window, BrandingIconFile());
            WatchTitle(window);
            // One window is branded per thread: when the watch is over the thread ends, and a
            // window created later is not looked for.
            return;
        }
        if (!PauseUnlessStopped(kSearchPauseMs)) return;
        if (++tries >= kSearchTries) return;  // ten minutes without a game window
    }
}

}  // namespace

Win::HWND FindGameWindow() {
    Win::HWND found = nullptr;
    // EnumWindows returns only after the last callback, so the address of the local variable stays
    // valid throughout.
    Win::EnumWindows(&TakeGameWindow, reinterpret_cast<intptr_t>(&found));
    return found;
}

void ApplyWindowBranding(Win::HWND window, const std::string& iconFile) {
    std::u16string icon = Win::Widen(iconFile);
    Win::SetWindowTextW(window, kBrandedTitle);
    bool bigIcon = SetIcon(window, icon, Win::ICON_BIG, Win::SM_CXICON, Win::SM_CYICON);
    // Tried even if the big icon failed; its result does not reach the log line, which speaks of
    // the big icon alone.
    SetIcon(window, icon, Win::ICON_SMALL, Win::SM_CXSMICON, Win::SM_CYSMICON);
    SetShellProperties(window, icon);
    Log::Info("Window branding applied (icon %s)", bigIcon ? "loaded" : "missing");
}

std::string BrandingIconFile() { return PluginDirectory() + "vantorel.ico"; }

void StartBrandingThread() {
    if (!IsMultiplayerEnabled()) return;
    BrandingThread& branding = Branding();
    std::lock_guard lock(branding.mutex);
    // A thread that has ended by itself stays joinable until it is joined, so a new one can start
    // only after StopBrandingThread.
    if (branding.thread.joinable()) return;
    // Flag and event still hold the last stop; without this reset the new thread would end at
    // once.
    branding.stop.store(false);
    Win::ResetEvent(branding.wake);
    try {
        branding.thread = std::thread(&BrandWindow);
    } catch (const std::system_error&) {
        // No thread, no branding: the game keeps its own title and icons.
    }
}

void StopBrandingThread() {
    BrandingThread& branding = Branding();
    std::lock_guard lock(branding.mutex);
    // The flag is set before the event: a thread woken first would find it false and take the
    // wake-up for an elapsed pause.
    branding.stop.store(true);
    Win::SetEvent(branding.wake);
    // Joined under the mutex, so a start on another thread waits until the old thread is gone.
    if (branding.thread.joinable()) branding.thread.join();
}

}  // namespace Vantorel
