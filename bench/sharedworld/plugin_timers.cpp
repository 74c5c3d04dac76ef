/*
 * Keeps script callbacks in one list against a clock that only RunDueTimers advances, so delays
 * follow the caller's frames, not real time.
 */
#include "bench/sharedworld/plugin_timers.h"

#include <algorithm>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_call.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace SharedWorldBench {
namespace {

struct Timer {
    // A moment on `clock`, not a remaining delay: 0.5 s asked for at clock 2 gives 2.5.
    double due;
    Engine::Handle<Engine::IScriptable> callback;
};

std::vector<Timer> timers;
double clock = 0;

void RunLater(Engine::IScriptable*, Engine::StackFrame* frame, void*, Engine::IType*) {
    Engine::Handle<Engine::IScriptable> callback;
    float delay = 0;
    // Reads must follow the parameter order registered in AddPluginTimers.
    frame->ReadArgument(&callback);
    frame->ReadArgument(&delay);
    frame->SkipEndOfArguments();
    if (callback) timers.push_back({clock + delay, callback});
}

void OnGameThread(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = true;
}

}  // namespace

void AddPluginTimers() {
    Engine::Class* network = Engine::TypeSystem::Get().GetClass("NetworkGameSystem");
    if (network->FindFunction(Engine::CName("RunLater"))) return;
    Engine::AddNativeFunction(Engine::FunctionKind::Member, network, "RunLater", &RunLater, {"handle:IScriptable", "Float"}, "");
    Engine::AddNativeFunction(Engine::FunctionKind::Member, network, "OnGameThread", &OnGameThread, {}, "Bool");
}

bool RunDueTimers(double seconds) {
    clock += seconds;
    // Due timers leave the list before any call, since a callback that calls RunLater appends to
    // `timers`; its new timer waits for the next RunDueTimers, even with zero delay.
    std::vector<Timer> due;
    // A timer due exactly now runs; stable order makes due callbacks run as they were added, not
    // by due time.
    auto waiting = std::stable_partition(timers.begin(), timers.end(), [](const Timer& timer) { return timer.due > clock; });
    due.assign(std::make_move_iterator(waiting), std::make_move_iterator(timers.end()));
    timers.erase(waiting, timers.end());
    bool ok = true;
    for (Timer& timer : due) {
        // The call stands left of `&&` so that one failure does not skip the remaining callbacks.
        ok = Engine::CallMethod(&Engine::ExecuteFunction, timer.callback.Get(), Engine::CName("Call"), nullptr, {}) && ok;
    }
    return ok;
}

void ClearTimers() {
    timers.clear();
    clock = 0;
}

}  // namespace SharedWorldBench
