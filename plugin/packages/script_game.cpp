/*
 * Keeps the one script state of the process and passes the plug-in's calls on to it. Ensure builds
 * the state on the game thread, subscribes its watcher to package events and then publishes the
 * pointer; the other entry points load that pointer and give up while it is null. While the
 * package service is active each Ensure ticks the scripts, and the first one after that unloads
 * them.
 */
#include "plugin/packages/script_game.h"

#include <atomic>

#include "platform/win/clock.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/packages/lua/package_watcher.h"
#include "plugin/packages/lua/script_host.h"
#include "plugin/packages/lua/token_bucket.h"
#include "plugin/packages/package_service.h"
#include "plugin/packages/script_game_host.h"

namespace Vantorel::ScriptGame {
namespace {

using Packages::PackageService;

constexpr std::string_view kUiTargetPrefix = "lua:";

// Made once on the game thread and never freed. The limits every resource gets are the
// record's own values.
struct State {
    // Members are built in this order, and it matters: scripts takes a reference to host, and
    // watcher takes references to both.
    GameHost host;
    Scripting::ScriptHost scripts{host, Scripting::ResourceLimits{}};
    Scripting::ScriptPackageWatcher watcher{scripts, host,
                                            [](const std::string& name) { return PackageService::Instance().Find(name); }};
    bool active = false;  // the host was ticked because the package service is active
};

// The release store pairs with the acquire load, so a thread that sees the pointer also sees the
// finished State behind it.
std::atomic<State*> published{nullptr};

State* CurrentState() { return published.load(std::memory_order_acquire); }

State& MakeState() {
    State* state = new State();
    PackageService::Instance().Subscribe(
        [state](const Packages::PackageEvent& event) { state->watcher.OnPackageEvent(event); });
    published.store(state, std::memory_order_release);
    return *state;
}

}  // namespace

double NowMs() {
    static const int64_t origin = Win::SteadyClockNs();
    return static_cast<double>(Win::SteadyClockNs() - origin) / 1e6;
}

void Ensure() {
    // Only the game thread gets past here, so two threads can never both find no state and each
    // make one.
    if (!IsGameThread()) return;
    State* current = CurrentState();
    State& state = current ? *current : MakeState();
    if (PackageService::Instance().IsActive()) {
        state.active = true;
        state.scripts.SetGameThread();
        state.scripts.Tick(NowMs());
        return;
    }
    // The flag marks the change from active to inactive, so UnloadAll runs once and not on every
    // idle frame.
    if (!state.active) return;
    state.active = false;
    state.watcher.UnloadAll();
}

void Reset() {
    State* state = CurrentState();
    if (!state || !IsGameThread()) return;
    state->active = false;
    state->scripts.SetGameThread();
    state->watcher.UnloadAll();
    state->host.Entities().Release();
}

void OnServerScriptEvent(Packages::ByteView payload) {
    State* state = CurrentState();
    if (!state || state->scripts.OnServerEvent(Packages::AsText(payload))) return;
    // Game thread only, like its caller.
    static Scripting::TokenBucket dropLog(1, 5);
    // One bucket serves all refused events, whichever resource they name; past its allowance they
    // are dropped without a line.
    if (!dropLog.Take(NowMs())) return;
    Log::Warning("[lua] a script event from the server is dropped: bad packet or unknown resource");
}

bool RunCommand(std::string_view line) {
    State* state = CurrentState();
    return state && state->scripts.RunCommand(line);
}

bool DeliverUiMessage(std::string_view target, std::string_view argument) {
    State* state = CurrentState();
    // The prefix alone is not enough: "lua:" is refused, while "lua:demo:pick" goes on as
    // "demo:pick".
    if (!state || target.size() <= kUiTargetPrefix.size() || !target.starts_with(kUiTargetPrefix)) return false;
    return state->scripts.OnUiMessage(target.substr(kUiTargetPrefix.size()), argument);
}

}  // namespace Vantorel::ScriptGame
