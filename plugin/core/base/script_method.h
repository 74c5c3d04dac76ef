#pragma once
// A script method that the plug-in calls every frame: its name hashed once, and the function
// found for the class of the last receiver kept instead of a lookup by name at every call. The game
// changes its script functions only in the type system's registration passes and when it reloads
// its scripts; the plug-in sees both (its own passes, the loader's reload notice) and forgets every
// kept function at each. Without the notice nothing is kept. A call fails as a call by name does
// (no such function, other arguments, a receiver of another class): nothing runs, the result is
// left alone and the answer is false. Any thread.
#include <atomic>
#include <cstdint>
#include <span>

#include "platform/engine/class_type.h"
#include "platform/engine/function.h"
#include "platform/engine/script_arguments.h"
#include "plugin/core/base/game_runtime.h"

namespace Vantorel {

// Asks the loader to tell of script reloads; from then on script methods keep their functions.
// False (and nothing is kept) when the loader cannot tell. At load.
bool WatchScriptReloads();
// The script functions may have changed: every kept function is looked up again at its next call.
void ForgetScriptMethods();

class ScriptMethod {
public:
    explicit constexpr ScriptMethod(const char* name) : name_(name) {}
    ScriptMethod(const ScriptMethod&) = delete;
    ScriptMethod& operator=(const ScriptMethod&) = delete;

    bool Call(Engine::IScriptable* object, const Engine::ScriptArgument* result,
              std::span<const Engine::ScriptArgument> arguments);

    // The same with C++ values of engine value types as the arguments, in order.
    template <class... Values>
    bool CallWith(Engine::IScriptable* object, const Engine::ScriptArgument* result, Values&... values) {
        return Call(object, result, ScriptArguments(values...));
    }

private:
    Engine::Function* FunctionFor(const Engine::Class* type);

    const Engine::CName name_;
    // The kept function, its class and the count of forgets it was found at. A writer makes the
    // sequence odd while it writes; a reader that sees it odd or changed looks up instead.
    std::atomic<uint32_t> sequence_{0};
    std::atomic<const Engine::Class*> type_{nullptr};
    std::atomic<Engine::Function*> function_{nullptr};
    std::atomic<uint64_t> foundAt_{UINT64_MAX};
};

}  // namespace Vantorel
