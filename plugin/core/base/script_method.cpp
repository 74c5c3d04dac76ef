#include "plugin/core/base/script_method.h"

#include "platform/engine/script_call.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/loader_services.h"

namespace Vantorel {
namespace {

std::atomic<bool> reloadsWatched{false};
std::atomic<uint64_t> forgets{0};

}  // namespace

bool WatchScriptReloads() {
    bool watched = AddScriptReloadCallback(&ForgetScriptMethods);
    ForgetScriptMethods();
    reloadsWatched.store(watched, std::memory_order_release);
    return watched;
}

void ForgetScriptMethods() { forgets.fetch_add(1, std::memory_order_release); }

Engine::Function* ScriptMethod::FunctionFor(const Engine::Class* type) {
    if (!reloadsWatched.load(std::memory_order_acquire)) return Engine::FindMethod(type, name_);
    uint64_t changes = forgets.load(std::memory_order_acquire);
    uint32_t before = sequence_.load(std::memory_order_acquire);
    if (before % 2 == 0) {
        const Engine::Class* keptType = type_.load(std::memory_order_relaxed);
        Engine::Function* kept = function_.load(std::memory_order_relaxed);
        uint64_t keptAt = foundAt_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before && keptType == type && keptAt == changes) return kept;
    }
    // The count was read before the lookup: a forget meanwhile leaves the kept function stale by
    // its count, never current.
    Engine::Function* function = Engine::FindMethod(type, name_);
    if (before % 2 == 0 && sequence_.compare_exchange_strong(before, before + 1, std::memory_order_acquire)) {
        type_.store(type, std::memory_order_relaxed);
        function_.store(function, std::memory_order_relaxed);
        foundAt_.store(changes, std::memory_order_relaxed);
        sequence_.store(before + 2, std::memory_order_release);
    }
    return function;
}

bool ScriptMethod::Call(Engine::IScriptable* object, const Engine::ScriptArgument* result,
                        std::span<const Engine::ScriptArgument> arguments) {
    Engine::ScriptExecutor executor = ScriptExecutor();
    if (!executor || !object) return false;
    return executor(FunctionFor(object->GetType()), object, arguments.data(), static_cast<uint32_t>(arguments.size()),
                    result);
}

}  // namespace Vantorel
