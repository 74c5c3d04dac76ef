#pragma once
// The plug-in's use of the engine beyond the type system: engine functions found by address id
// through the loader's resolver, checked against the supported game build, and the scripts'
// functions called by name through the engine's executor (address id 0x1817231d). A call by
// name that fails (no such function, other arguments, a receiver of another class) does nothing,
// leaves the result alone, logs nothing and returns false; callers go on with their defaults.
#include <array>
#include <cstdint>
#include <span>

#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"

namespace Vantorel {

// The address of the engine function with the id, only when its first bytes can be read and are
// those of the supported game build; 0 otherwise (the caller logs its own line and leaves its feature off).
uintptr_t ResolveCheckedAddress(uint32_t addressId);

// The engine's script executor, resolved when the plug-in was opened (again at first use when
// the loader was not there yet); null when the game has none.
Engine::ScriptExecutor ScriptExecutor();

bool CallScriptMethod(Engine::IScriptable* object, Engine::CName name, const Engine::ScriptArgument* result,
                      std::span<const Engine::ScriptArgument> arguments);
bool CallScriptStatic(Engine::CName className, Engine::CName functionName, const Engine::ScriptArgument* result,
                      std::span<const Engine::ScriptArgument> arguments);
bool CallScriptGlobal(Engine::CName name, const Engine::ScriptArgument* result,
                      std::span<const Engine::ScriptArgument> arguments);

// C++ values of engine value types as a call's arguments, in order.
template <class... Values>
std::array<Engine::ScriptArgument, sizeof...(Values)> ScriptArguments(Values&... values) {
    return {Engine::Arg(values)...};
}

// CallScriptMethod with such values.
template <class... Values>
bool CallScriptMethodWith(Engine::IScriptable* object, const char* name, const Engine::ScriptArgument* result,
                          Values&... values) {
    return CallScriptMethod(object, Engine::CName(name), result, ScriptArguments(values...));
}

}  // namespace Vantorel
