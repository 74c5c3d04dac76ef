#pragma once
// The `core` table: the native functions through which a resource's prelude reaches the
// outside. Each enforces its permission, checks its arguments and applies its rate limit.
#include <lua.hpp>

#include <cstdint>
#include <exception>

namespace Vantorel::Scripting {

class Resource;

// Pushes the table with its 24 functions and the fields name, version, api and max_handlers.
void PushCoreTable(lua_State* L, Resource& resource);

// --- Shared by the files that define the functions.

// Raises "permission '%s' is not requested in resource.lua" when the manifest lacks the bit.
void RequirePermission(lua_State* L, uint32_t bit);

// Our own exceptions (an allocation failure in a std::string) must not pass as script errors:
// they mark the state failed, and Lua turns them into a failed call that stops the resource.
void MarkStateFailed(lua_State* L);
template <lua_CFunction Function>
int Guarded(lua_State* L) {
    try {
        return Function(L);
    } catch (const std::exception&) {
        MarkStateFailed(L);
        throw;
    }
}

extern const luaL_Reg kSandboxCoreFunctions[];  // ends with {nullptr, nullptr}
extern const luaL_Reg kOutsideCoreFunctions[];

}  // namespace Vantorel::Scripting
