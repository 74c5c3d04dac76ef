#include "platform/engine/worker_raise.h"

#include <thread>

namespace Engine {

bool RaiseGameMethodOnWorker(GameMethod method, IScriptable* object, std::span<const ScriptArgument> arguments) {
    bool raised = false;
    std::thread worker([&] { raised = RaiseGameMethod(method, object, arguments); });
    worker.join();
    return raised;
}

}  // namespace Engine
