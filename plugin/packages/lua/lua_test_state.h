#pragma once
// Test fixture: a plain Lua state with the standard libraries, for code that works on the stack.
#include <lua.hpp>

#include <functional>
#include <stdexcept>
#include <string>

namespace Vantorel::Scripting::Testing {

class LuaTestState {
public:
    LuaTestState() : L(luaL_newstate()) { luaL_openlibs(L); }
    ~LuaTestState() { lua_close(L); }
    LuaTestState(const LuaTestState&) = delete;
    LuaTestState& operator=(const LuaTestState&) = delete;

    // Pushes the value of a Lua expression.
    void Push(const std::string& expression) {
        const std::string chunk = "return " + expression;
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            throw std::runtime_error(lua_tostring(L, -1));
        }
    }

    // Runs the body in a protected call; the Lua error text, or "" when it succeeded.
    std::string Protected(const std::function<void(lua_State*)>& body) {
        lua_pushcfunction(L, [](lua_State* state) {
            auto* run = static_cast<const std::function<void(lua_State*)>*>(lua_touserdata(state, 1));
            lua_remove(state, 1);
            (*run)(state);
            return 0;
        });
        lua_pushlightuserdata(L, const_cast<std::function<void(lua_State*)>*>(&body));
        if (lua_pcall(L, 1, 0, 0) == LUA_OK) return "";
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }

    // Sets a global to the value on top of the stack and tells whether a Lua expression holds.
    bool Holds(const std::string& global, const std::string& condition) {
        lua_setglobal(L, global.c_str());
        Push(condition);
        const bool result = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return result;
    }

    lua_State* const L;
};

}  // namespace Vantorel::Scripting::Testing
