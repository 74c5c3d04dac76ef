#pragma once
// Errors of native functions that point at the script's own call: the position is that of the
// innermost Lua frame outside the prelude, so a script author sees their file and line.
#include <lua.hpp>

namespace Vantorel::Scripting {

// Like luaL_error, with the script's position in front. Never returns.
int ScriptError(lua_State* L, const char* format, ...);

}  // namespace Vantorel::Scripting
