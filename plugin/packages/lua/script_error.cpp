/*
 * Raises Lua errors from native functions, with the file and line of the calling script in front
 * of the message.
 */
#include "plugin/packages/lua/script_error.h"

#include <cstdarg>
#include <cstring>

namespace Vantorel::Scripting {
namespace {

// The prelude's chunk name, as Lua shows it in positions.
constexpr const char* kPreludeSource = "=vantorel";

void PushScriptPosition(lua_State* L) {
    lua_Debug frame;
    for (int level = 1; lua_getstack(L, level, &frame); ++level) {
        lua_getinfo(L, "Sl", &frame);
        // Prelude frames are passed over, so the walk reaches the script that called into the
        // prelude.
        if (std::strcmp(frame.source, kPreludeSource) == 0) continue;
        if (frame.currentline > 0) {
            lua_pushfstring(L, "%s:%d: ", frame.short_src, frame.currentline);
            return;
        }
        // A frame without a line, such as a C function, ends the walk with an empty prefix.
        break;
    }
    lua_pushliteral(L, "");
}

}  // namespace

int ScriptError(lua_State* L, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PushScriptPosition(L);
    lua_pushvfstring(L, format, arguments);
    va_end(arguments);
    lua_concat(L, 2);
    return lua_error(L);
}

}  // namespace Vantorel::Scripting
