/*
 * Gives the network game system two native methods that let tests decide when and on which thread
 * deferred script callbacks run. Scripts calling "RunLater" only fill a queue shared by this code,
 * and the test empties it by running or dropping the callbacks. The natives are registered before
 * the scripts load and removed after they unload.
 */
#include "tests/sharedworld/game_thread_natives.h"

#include <thread>
#include <utility>

#include "platform/engine/game_methods.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"

namespace SharedWorld {
namespace {

// Taken during static initialisation, so the tests have to run on the thread that started the
// program.
const std::thread::id kTestThread = std::this_thread::get_id();
struct Later {
    Engine::Handle<Engine::IScriptable> callback;
    float delay;
};
std::vector<Later> queued;

void OnGameThread(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<bool*>(result) = std::this_thread::get_id() == kTestThread;
}

void RunLater(Engine::IScriptable*, Engine::StackFrame* frame, void*, Engine::IType*) {
    Engine::Handle<Engine::IScriptable> callback;
    float delay = 0;
    frame->ReadArgument(&callback);
    frame->ReadArgument(&delay);
    frame->SkipEndOfArguments();
    // The delay is only recorded for the test to check; nothing waits for it.
    queued.push_back({callback, delay});
}

Engine::Class* Network() { return Engine::TypeSystem::Get().GetClass("NetworkGameSystem"); }

}  // namespace

void AddGameThreadCheck() {
    Engine::AddNativeFunction(Engine::FunctionKind::Member, Network(), "OnGameThread", &OnGameThread, {}, "Bool");
}

void TakeOverRunLater() {
    queued.clear();
    Engine::AddNativeFunction(Engine::FunctionKind::Member, Network(), "RunLater", &RunLater, {"handle:IScriptable", "Float"}, "");
}

std::vector<float> QueuedLaterDelays() {
    std::vector<float> delays;
    for (const Later& later : queued) delays.push_back(later.delay);
    return delays;
}

size_t RunQueuedLater() {
    // The queue is emptied before the calls, so a callback that queues itself again waits for the
    // next run instead of changing the list being walked.
    std::vector<Later> due = std::move(queued);
    queued.clear();
    for (const Later& later : due) Engine::RaiseMethodByName(later.callback.Get(), Engine::CName("Call"));
    return due.size();
}

void DropQueuedLater() { queued.clear(); }

void RemoveGameThreadNatives() {
    DropQueuedLater();
    Network()->RemoveFunction(Engine::CName("OnGameThread"));
    Network()->RemoveFunction(Engine::CName("RunLater"));
}

}  // namespace SharedWorld
