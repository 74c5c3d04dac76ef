/*
 * Answers two native methods of the network class: whether a script runs on the game thread, and a
 * delayed call that waits in a queue here. The queue has a clock of its own, which moves only when
 * RunDueLater is told how much time passed. A test or benchmark registers the methods after the
 * network class exists, then runs the queue by due time or all at once.
 */
#include "tests/scriptface/game_thread_natives.h"

#include <algorithm>
#include <iterator>
#include <thread>
#include <utility>

#include "platform/engine/game_methods.h"
#include "platform/engine/handle.h"
#include "platform/engine/native_function.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace ScriptFace {
namespace {

// Taken during static initialisation, which in a statically linked program runs on main's thread.
const std::thread::id kGameThread = std::this_thread::get_id();

struct Later {
    Engine::Handle<Engine::IScriptable> callback;
    float delay;
    double due;  // on queueClock
};
std::vector<Later> queued;
double queueClock = 0;

void OnGameThread(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = std::this_thread::get_id() == kGameThread;
}

void RunLater(Engine::IScriptable*, Engine::StackFrame* frame, void*, Engine::IType*) {
    Engine::Handle<Engine::IScriptable> callback;
    float delay = 0;
    frame->ReadArgument(&callback);
    frame->ReadArgument(&delay);
    frame->SkipEndOfArguments();
    // An empty callback is dropped. Queued at clock 2 with delay 0.5, a callback is due at 2.5.
    if (callback) queued.push_back({callback, delay, queueClock + delay});
}

// Each "Call"ed once, in order; false when one did not run.
bool Run(const std::vector<Later>& due) {
    bool ok = true;
    // The call stands left of &&, so one failure does not keep the rest from running.
    for (const Later& later : due) ok = Engine::RaiseMethodByName(later.callback.Get(), Engine::CName("Call")) && ok;
    return ok;
}

Engine::Class* Network() { return Engine::TypeSystem::Get().GetClass("NetworkGameSystem"); }

}  // namespace

void AddGameThreadCheck() {
    Engine::AddNativeFunction(Engine::FunctionKind::Member, Network(), "OnGameThread", &OnGameThread, {}, "Bool");
}

void TakeOverRunLater() {
    queued.clear();
    queueClock = 0;
    Engine::AddNativeFunction(Engine::FunctionKind::Member, Network(), "RunLater", &RunLater, {"handle:IScriptable", "Float"}, "");
}

std::vector<float> QueuedLaterDelays() {
    std::vector<float> delays;
    for (const Later& later : queued) delays.push_back(later.delay);
    return delays;
}

size_t RunQueuedLater() {
    // The queue is emptied before the run, so a callback that queues another does not alter the
    // list being walked; the new one waits for a later run.
    std::vector<Later> due = std::exchange(queued, {});
    Run(due);
    return due.size();
}

bool RunDueLater(double seconds) {
    queueClock += seconds;
    // Those still waiting move to the front, both groups keeping their queue order. With delays
    // 0.1, 0.5 and 0.2 queued at clock 0, a step of 0.25 leaves 0.5 and runs 0.1, then 0.2.
    auto waiting = std::stable_partition(queued.begin(), queued.end(), [](const Later& later) { return later.due > queueClock; });
    std::vector<Later> due(std::make_move_iterator(waiting), std::make_move_iterator(queued.end()));
    // Erased before the run, because a callback may push to `queued` and invalidate `waiting`.
    queued.erase(waiting, queued.end());
    return Run(due);
}

void DropQueuedLater() { queued.clear(); }

void RemoveGameThreadNatives() {
    DropQueuedLater();
    Network()->RemoveFunction(Engine::CName("OnGameThread"));
    Network()->RemoveFunction(Engine::CName("RunLater"));
}

}  // namespace ScriptFace
