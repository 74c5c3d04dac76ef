// Preparing a resource's state: the libraries, the core table, the prelude and the scripts.
#include <string>

#include "plugin/packages/lua/bounded_library.h"
#include "plugin/packages/lua/core_functions.h"
#include "plugin/packages/lua/prelude.h"
#include "plugin/packages/lua/resource.h"

namespace Vantorel::Scripting {
namespace {

// 1,048,576 bytes for each script; a script of exactly that size still passes.
constexpr size_t kScriptLimit = 1 << 20;
// The escape byte that opens every precompiled Lua chunk.
constexpr char kBinaryChunkMark = 27;

// Only these libraries: no io, os, package or debug.
void OpenLibraries(lua_State* L) {
    const luaL_Reg libraries[] = {
        {LUA_GNAME, luaopen_base},         {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string},  {LUA_MATHLIBNAME, luaopen_math},    {LUA_UTF8LIBNAME, luaopen_utf8},
    };
    for (const luaL_Reg& library : libraries) {
        // The last argument also stores the library as a global. The call leaves the module on the
        // stack, hence the pop.
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
}

}  // namespace

void Resource::Setup(lua_State* L) {
    OpenLibraries(L);
    OpenBoundedLibraryFunctions(L, call_);
    PushCoreTable(L, *this);
    if (luaL_loadbufferx(L, kPreludeText.data(), kPreludeText.size(), "=vantorel", "t") != LUA_OK) lua_error(L);
    // Moves the compiled prelude below the core table, so the call passes that table as its only
    // argument.
    lua_insert(L, -2);
    lua_call(L, 1, 1);
    if (!lua_isfunction(L, -1)) luaL_error(L, "the prelude is broken");
    // The registry keeps the function alive; Dispatch fetches it for each message.
    dispatcherRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    CompileScripts(L);
}

// Only compiles, in manifest order; nothing runs yet. The first bad script raises an error and
// ends the setup.
void Resource::CompileScripts(lua_State* L) {
    for (const std::string& path : manifest_.scripts) {
        auto file = package_.files.find(path);
        if (file == package_.files.end()) luaL_error(L, "script '%s' is not in the package", path.c_str());
        const std::string& bytes = file->second;
        if (bytes.size() > kScriptLimit) luaL_error(L, "script '%s' is larger than 1 MiB", path.c_str());
        // Mode "t" would refuse this too, but the check gives a message naming the script.
        if (!bytes.empty() && bytes[0] == kBinaryChunkMark) {
            luaL_error(L, "script '%s' is a binary chunk, only text is allowed", path.c_str());
        }
        // The "@" makes Lua treat the rest as a file name, giving positions such as
        // "res/main1.lua:1:".
        const std::string chunkName = "@" + Name() + "/" + path;
        if (luaL_loadbufferx(L, bytes.data(), bytes.size(), chunkName.c_str(), "t") != LUA_OK) lua_error(L);
        chunkRefs_.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
}

}  // namespace Vantorel::Scripting
