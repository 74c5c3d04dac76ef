/*
 * Assembles the table of native functions from two arrays defined elsewhere, then adds the
 * resource's name, version and handler limit. The permission test those functions share is also
 * here; it finds the resource through the Lua state.
 */
#include "plugin/packages/lua/core_functions.h"

#include <string>

#include "plugin/packages/lua/resource.h"
#include "plugin/packages/lua/script_names.h"
#include "plugin/packages/lua/script_error.h"

namespace Vantorel::Scripting {
namespace {

// The script api level of this client, whatever the manifest asks for.
constexpr lua_Integer kScriptApi = 1;

void SetFunctions(lua_State* L, const luaL_Reg* functions) {
    // After the push the table sits at -2 and lua_setfield pops the value, so the table must be on
    // top on entry.
    for (const luaL_Reg* f = functions; f->name; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
}

void SetString(lua_State* L, const char* key, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
    lua_setfield(L, -2, key);
}

}  // namespace

void RequirePermission(lua_State* L, uint32_t bit) {
    if (Resource::From(L).Manifest().permissions & bit) return;
    const std::string word(PermissionName(bit));
    ScriptError(L, "permission '%s' is not requested in resource.lua", word.c_str());
}

void MarkStateFailed(lua_State* L) { Resource::From(L).MarkStateFailed(); }

void PushCoreTable(lua_State* L, Resource& resource) {
    // Room for 24 functions and 4 fields, so filling the table needs no regrowth.
    lua_createtable(L, 0, 28);
    SetFunctions(L, kSandboxCoreFunctions);
    SetFunctions(L, kOutsideCoreFunctions);
    SetString(L, "name", resource.Name());
    SetString(L, "version", resource.Manifest().version);
    lua_pushinteger(L, kScriptApi);
    lua_setfield(L, -2, "api");
    lua_pushinteger(L, static_cast<lua_Integer>(resource.Limits().maxHandlers));
    lua_setfield(L, -2, "max_handlers");
}

}  // namespace Vantorel::Scripting
