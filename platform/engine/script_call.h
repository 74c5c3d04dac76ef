#pragma once
// Script calls: the engine's executor runs a function with typed arguments, and the calls by
// name find the function first.
//
// The executor is an engine function that plug-ins reach by its address id (through the
// loader's address resolver); the lookups and the calls by name below are the SDK's side and
// take the executor they go through. Every failure (no such function, another argument count,
// an argument of another type, a receiver that is not of the function's class, a result of
// another type) calls nothing, leaves the result untouched, logs nothing and returns false.
#include <cstdint>
#include <span>

#include "platform/engine/class_type.h"
#include "platform/engine/function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {

inline constexpr uint32_t kScriptExecutorAddressId = 0x1817231d;

// result: null when the caller does not want the result.
using ScriptExecutor = bool (*)(Function* function, IScriptable* context, const ScriptArgument* arguments,
                                uint32_t count, const ScriptArgument* result);

// The executor's body (reach it through its address id).
bool ExecuteFunction(Function* function, IScriptable* context, const ScriptArgument* arguments, uint32_t count,
                     const ScriptArgument* result);

// Stand-in only: how many function bodies the executor has run that no other body called (a
// body's nested calls are in its own time), and the time spent in them. On the game's platform
// that work is the game's, so benchmarks take it apart from the caller's own time.
uint64_t ScriptBodiesRun();
uint64_t ScriptBodyNanoseconds();

// A member function by full or short name on the class, then on its ancestors.
Function* FindMethod(const Class* type, CName name);
// A static function by class name (native or script name) and function name.
Function* FindStaticFunction(CName className, CName functionName);
Function* FindGlobalFunction(CName name);

bool CallMethod(ScriptExecutor executor, IScriptable* object, CName name, const ScriptArgument* result,
                std::span<const ScriptArgument> arguments);
bool CallStatic(ScriptExecutor executor, CName className, CName functionName, const ScriptArgument* result,
                std::span<const ScriptArgument> arguments);
bool CallGlobal(ScriptExecutor executor, CName name, const ScriptArgument* result,
                std::span<const ScriptArgument> arguments);

}  // namespace Engine
