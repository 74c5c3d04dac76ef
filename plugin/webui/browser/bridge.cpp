/*
 * Carries events into the page as scripts, and turns the page's messages into focus changes, log
 * lines, queued commands or script events. One BridgeState holds the flags and queues, which
 * several threads may use at once. While a load is pending, Emit stores its scripts instead of
 * running them; FlushPendingEmits ends the wait and runs them in order. A load has to be marked
 * pending first, or its events go into the document being replaced.
 */
#include "plugin/webui/browser/bridge.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "plugin/core/base/command_line.h"
#include "plugin/packages/script_game.h"
#include "plugin/webui/browser/client.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/browser/outside_text.h"
#include "plugin/webui/browser/overlay_calls.h"
#include "plugin/webui/browser/page_messages.h"

namespace WebUI {
namespace {

constexpr size_t kMaxQueuedCommands = 512;
constexpr size_t kMaxPendingEmits = 512;
constexpr double kReloadWatchdogSeconds = 5.0;

struct BridgeState {
    std::atomic<bool> visible{false};
    std::atomic<bool> focused{false};
    std::atomic<bool> reloadPending{false};
    // The pending load is the browser's first page, which has no watchdog: a browser that starts
    // slowly still loads it, and until then there is no document to run the held events in.
    std::atomic<bool> firstLoad{false};
    std::atomic<double> reloadStart{0};
    std::mutex queueMutex;
    std::deque<std::string> commands;
    std::mutex pendingMutex;
    std::vector<std::string> pendingEmits;
    // Held while scripts run, so that an emit made once a reload has ended runs after the
    // emits held back for it, never among them. Nothing else is locked under it.
    std::mutex deliveryMutex;
};

BridgeState& Bridge() {
    // Never freed, so a thread still calling in while the process exits finds the mutexes alive.
    static auto* state = new BridgeState();
    return *state;
}

// Focus without the plug-in's activity test: shows the page first, and only the thread that
// changed the flag tells the browser and the game window.
void ApplyFocus(bool focus) {
    if (focus) SetVisible(true);
    if (Bridge().focused.exchange(focus) == focus) return;
    Cef::SetFocus(focus);
    OverlayHooks().PostFocus(focus);
}

void QueueCommand(const std::string& name, const std::string& payload) {
    BridgeState& bridge = Bridge();
    std::lock_guard lock(bridge.queueMutex);
    // When the queue is full the newest command is dropped without a log line; those already
    // waiting keep their places.
    if (bridge.commands.size() >= kMaxQueuedCommands) return;
    bridge.commands.push_back(name + "|" + payload);
}

}  // namespace

void OnPageMessage(const std::string& name, const std::string& payload) {
    PageMessageVerdict verdict = PageMessageRules(name, payload);
    switch (verdict.kind) {
    case kPageFocus:
        // The page's own request skips the activity test that SetFocus makes.
        ApplyFocus(verdict.flag);
        return;
    case kPageVisibility:
        SetVisible(verdict.flag);
        return;
    case kPageLog:
        Log("js: " + OutsideText(payload));
        return;
    case kPageCommand:
        QueueCommand(name, payload);
        return;
    case kPageScriptEvent:
        if (!Vantorel::ScriptGame::DeliverUiMessage(name, payload)) {
            Log("bridge call " + name + " is dropped: no such script resource or its queue is full");
        }
        return;
    default:
        Log("bridge call " + OutsideText(name, kMaxCommandNameBytes) + " is dropped: " + verdict.reason);
    }
}

std::string PollCommand() {
    BridgeState& bridge = Bridge();
    std::lock_guard lock(bridge.queueMutex);
    if (bridge.commands.empty()) return {};
    std::string command = std::move(bridge.commands.front());
    bridge.commands.pop_front();
    return command;
}

void Emit(const std::string& name, const std::string& payload) {
    if (!IsReady()) return;
    std::string script = "window.vantorel&&window.vantorel._emit(" + JsonQuote(name) + "," + JsonQuote(payload) + ")";
    BridgeState& bridge = Bridge();
    if (bridge.reloadPending.load()) {
        std::lock_guard lock(bridge.pendingMutex);
        // Read again under the lock: a flush may have emptied the queue since the first read, and
        // a script added after it would sit there until the next reload.
        if (bridge.reloadPending.load()) {
            if (bridge.pendingEmits.size() < kMaxPendingEmits) bridge.pendingEmits.push_back(std::move(script));
            return;
        }
    }
    // A flush holds this lock from before it clears the flag until the held scripts have run, so
    // an emit that finds the flag clear waits here and comes after them.
    std::lock_guard delivery(bridge.deliveryMutex);
    Cef::RunScript(script);
}

void EmitFromScript(const std::string& event, const std::string& json) {
    if (Vantorel::IsMultiplayerEnabled()) Emit(event, json);
}

void FlushPendingEmits() {
    BridgeState& bridge = Bridge();
    std::vector<std::string> scripts;
    // Taken before the flag falls; taken later, a new emit could run ahead of the older ones in
    // `scripts`.
    std::unique_lock delivery(bridge.deliveryMutex);
    {
        std::lock_guard lock(bridge.pendingMutex);
        // The load end and the watchdog can both arrive here; the first clears the flag and the
        // second returns.
        if (!bridge.reloadPending.exchange(false)) return;
        bridge.firstLoad = false;
        scripts.swap(bridge.pendingEmits);
    }
    for (const std::string& script : scripts) Cef::RunScript(script);
}

void MarkFirstLoadPending() {
    BridgeState& bridge = Bridge();
    std::lock_guard lock(bridge.pendingMutex);
    // Set before reloadPending because ReloadOverdue reads the two without the lock, in the
    // opposite order: once it sees the pending flag, it also sees that this load has no time
    // limit.
    bridge.firstLoad = true;
    bridge.reloadPending.store(true);
}

void MarkReloadPending(double now) {
    BridgeState& bridge = Bridge();
    std::lock_guard lock(bridge.pendingMutex);
    // The start time goes first, so that ReloadOverdue can't measure a new reload against an older
    // start.
    bridge.reloadStart.store(now);
    bridge.firstLoad = false;
    bridge.reloadPending.store(true);
}

// A reload requested at 100.0 is not yet overdue at 105.0 but is at 105.1.
bool ReloadOverdue(double now) {
    BridgeState& bridge = Bridge();
    return bridge.reloadPending.load() && !bridge.firstLoad.load() &&
           now - bridge.reloadStart.load() > kReloadWatchdogSeconds;
}

void SetFocus(bool focus) {
    if (!Vantorel::IsMultiplayerEnabled()) return;
    ApplyFocus(focus);
}

void SetVisible(bool visible) {
    BridgeState& bridge = Bridge();
    if (bridge.visible.exchange(visible) == visible) return;
    Cef::SetHidden(!visible);
    // Showing the page leaves the focus alone; hiding it reports a focus loss only if the page had
    // the focus.
    if (visible || !bridge.focused.exchange(false)) return;
    Cef::SetFocus(false);
    OverlayHooks().PostFocus(false);
}

bool IsFocused() { return Bridge().focused.load(); }

bool IsVisible() { return Bridge().visible.load(); }

void ResetBridgeForTesting() {
    BridgeState& bridge = Bridge();
    bridge.visible = false;
    bridge.focused = false;
    bridge.reloadStart = 0;
    {
        std::lock_guard lock(bridge.pendingMutex);
        bridge.reloadPending = false;
        bridge.firstLoad = false;
        bridge.pendingEmits.clear();
    }
    std::lock_guard lock(bridge.queueMutex);
    bridge.commands.clear();
}

}  // namespace WebUI
