/*
 * Holds the two step lists and the runners that drain them when the type system calls back. A
 * runner empties its list, runs the steps, registers itself again if new ones have arrived, and
 * then drops the kept script methods. The loader thread's id is kept beside them for steps that
 * must ask where they run.
 */
#include "plugin/core/base/registrar.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/engine/type_system.h"
#include "platform/win/threads.h"
#include "plugin/core/base/script_method.h"

namespace Vantorel {
namespace {

struct StepList {
    std::mutex mutex;
    std::vector<RegistrarStep> steps;

    void Append(RegistrarStep step) {
        std::lock_guard lock(mutex);
        steps.push_back(step);
    }
    std::vector<RegistrarStep> TakeAll() {
        std::lock_guard lock(mutex);
        // Leaves an empty list behind and releases the lock before any step runs. A step can
        // therefore append to the same list without deadlocking or disturbing the runner's loop.
        return std::exchange(steps, {});
    }
    bool Empty() {
        std::lock_guard lock(mutex);
        return steps.empty();
    }
};

StepList& RegisterSteps() {
    // Built at first use, so a load-time initialiser in another source file can append whatever
    // the initialisation order.
    static StepList list;
    return list;
}

StepList& PostRegisterSteps() {
    static StepList list;
    return list;
}

std::atomic<uint32_t> loaderThread{0};

void RunPostRegisterSteps();

// A pass is where the game's functions change: the kept script methods are forgotten after it.
void RunRegisterSteps() {
    for (RegistrarStep step : RegisterSteps().TakeAll()) step();
    if (!RegisterSteps().Empty()) Engine::TypeSystem::Get().AddRegisterCallback(&RunRegisterSteps);
    ForgetScriptMethods();
}

void RunPostRegisterSteps() {
    for (RegistrarStep step : PostRegisterSteps().TakeAll()) step();
    if (!PostRegisterSteps().Empty()) Engine::TypeSystem::Get().AddPostRegisterCallback(&RunPostRegisterSteps);
    ForgetScriptMethods();
}

}  // namespace

void AppendRegisterStep(RegistrarStep step) { RegisterSteps().Append(step); }

void AppendPostRegisterStep(RegistrarStep step) { PostRegisterSteps().Append(step); }

void HandRunnersToTypeSystem() {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    // A list that is empty here gets no runner, so a step appended to it afterwards waits until
    // this function is called again.
    if (!RegisterSteps().Empty()) types.AddRegisterCallback(&RunRegisterSteps);
    if (!PostRegisterSteps().Empty()) types.AddPostRegisterCallback(&RunPostRegisterSteps);
}

void RecordLoaderThread() { loaderThread.exchange(Win::GetCurrentThreadId()); }

bool OnLoaderThread() {
    uint32_t recorded = loaderThread.load();
    return recorded == 0 || recorded == Win::GetCurrentThreadId();
}

}  // namespace Vantorel
