/*
 * Runs a game method raise on a fresh thread and blocks until it ends, handing back the raise's
 * own answer.
 */
#include "platform/engine/worker_raise.h"

#include <thread>

namespace Engine {

namespace {

template <class Raise>
bool OnWorker(Raise raise) {
    bool raised = false;
    std::thread worker([&] { raised = raise(); });
    // The join must come before the return: the worker writes raised and reads the caller's
    // arguments by reference.
    worker.join();
    return raised;
}

}  // namespace

bool RaiseGameMethodOnWorker(GameMethod method, IScriptable* object, std::span<const ScriptArgument> arguments) {
    return OnWorker([&] { return RaiseGameMethod(method, object, arguments); });
}

bool RaiseMethodByNameOnWorker(IScriptable* object, CName method, std::span<const ScriptArgument> arguments) {
    return OnWorker([&] { return RaiseMethodByName(object, method, arguments); });
}

}  // namespace Engine
