// The core functions that stay inside the sandbox: limits, threads, time, JSON, loading code
// from the package.
#include <algorithm>
#include <cmath>
#include <string>

#include "plugin/packages/lua/core_functions.h"
#include "plugin/packages/lua/json.h"
#include "plugin/packages/lua/resource.h"
#include "plugin/packages/lua/script_names.h"
#include "plugin/packages/lua/script_error.h"

namespace Vantorel::Scripting {
namespace {

constexpr size_t kOneMiB = 1 << 20;
// One day: 24 * 60 * 60 * 1000.
constexpr double kLongestWaitMs = 86'400'000;
// The escape byte that opens a precompiled Lua chunk.
constexpr char kBinaryChunkMark = 27;

bool IsBinaryChunk(std::string_view source) { return !source.empty() && source[0] == kBinaryChunkMark; }

// Passes its arguments through unchanged while the call is not flagged, so it can be wrapped
// around other results. Once the call is flagged it raises the stored text instead.
int Check(lua_State* L) {
    CallLimits& call = Resource::From(L).CurrentCall();
    if (!call.Flagged()) return lua_gettop(L);
    lua_pushstring(L, call.Text().c_str());
    return lua_error(L);
}

// Asks the same question as Check but answers with a boolean, for callers that must not be
// interrupted by an error.
int Killed(lua_State* L) {
    lua_pushboolean(L, Resource::From(L).CurrentCall().Flagged());
    return 1;
}

int Need(lua_State* L) {
    const char* word = luaL_checkstring(L, 1);
    const auto bit = PermissionFromName(word);
    // An unknown word is an error here, while Has answers false for it.
    if (!bit) return ScriptError(L, "unknown permission '%s'", word);
    RequirePermission(L, *bit);
    return 0;
}

int Has(lua_State* L) {
    bool granted = false;
    // The type test keeps a number from being converted to a string and looked up as a word.
    if (lua_type(L, 1) == LUA_TSTRING) {
        const auto bit = PermissionFromName(lua_tostring(L, 1));
        granted = bit && (Resource::From(L).Manifest().permissions & *bit);
    }
    lua_pushboolean(L, granted);
    return 1;
}

int IsName(lua_State* L) {
    size_t length = 0;
    const char* text = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &length) : nullptr;
    lua_pushboolean(L, text && IsEventName({text, length}));
    return 1;
}

int Spawn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // The count leaves out the function itself: spawn(f, 1, 2) passes 2.
    const uint32_t id = Resource::From(L).Spawn(L, lua_gettop(L) - 1);
    lua_pushinteger(L, id);
    return 1;
}

int Wait(lua_State* L) {
    RequirePermission(L, kPermissionTimer);
    double ms = luaL_optnumber(L, 1, 0);
    // NaN is tested by name because ms < 0 is false for it.
    if (std::isnan(ms) || ms < 0) ms = 0;
    ms = std::min(ms, kLongestWaitMs);
    Resource& resource = Resource::From(L);
    // In a coroutine made by the script, the yield would return to the script's own resume and not
    // to the resource, so nobody would act on the wait.
    if (!resource.IsCurrentThread(L)) {
        return ScriptError(L, "Wait can only be called from a resource thread, not from a coroutine made by the script");
    }
    // The time must be stored before the yield, which hands over no values and does not come back
    // to this function.
    resource.RequestWait(ms);
    return lua_yield(L, 0);
}

int Now(lua_State* L) {
    const Resource& resource = Resource::From(L);
    // Measured from the resource's start in tick time, so it moves with the ticks and not between
    // them.
    lua_pushnumber(L, resource.TickMs() - resource.StartMs());
    return 1;
}

int JsonEncode(lua_State* L) {
    // An explicit nil is a value and passes; only a missing argument is an error.
    luaL_checkany(L, 1);
    std::string text;
    JsonEncodeValue(L, 1, text, kOneMiB);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Gives the failure as nil and a message, which a script can test without pcall.
int NilAnd(lua_State* L, const char* message) {
    lua_pushnil(L);
    lua_pushstring(L, message);
    return 2;
}

int JsonDecode(lua_State* L) {
    luaL_checktype(L, 1, LUA_TSTRING);
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    if (length > kOneMiB) return NilAnd(L, "the text is larger than 1 MiB");
    std::string error;
    // On success the decoded value is on top of the stack and becomes the single result.
    if (!JsonDecodeValue(L, {text, length}, error)) return NilAnd(L, error.c_str());
    return 1;
}

int Load(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) return luaL_argerror(L, 1, "only a string of Lua source can be loaded");
    // Counts arguments so that an explicit nil environment differs from none: load(s, n, 't', nil)
    // has four and takes the nil.
    const bool hasEnvironment = lua_gettop(L) >= 4;
    size_t length = 0;
    const char* source = lua_tolstring(L, 1, &length);
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    if (IsBinaryChunk({source, length})) return NilAnd(L, "binary chunks are not allowed, only text");
    if (length > kOneMiB) return NilAnd(L, "the chunk is larger than 1 MiB");
    if (luaL_loadbufferx(L, source, length, chunkName, "t") != LUA_OK) {
        // The loader left its message on top; the insert moves nil beneath it, giving nil first
        // and the message second.
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (hasEnvironment) {
        lua_pushvalue(L, 4);
        // The first upvalue of a loaded chunk is its _ENV. lua_setupvalue pops the value only when
        // it succeeds, so a failure needs the pop to leave the function on top.
        if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
    }
    return 1;
}

// Limits only length and characters; names such as '..' pass, and the lookup among the package's
// files decides.
bool IsModuleName(std::string_view name) {
    if (name.empty() || name.size() > 100) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/' ||
               c == '_' || c == '-';
    });
}

std::string ModulePath(std::string_view name) {
    // 'x.lua' is kept as it is; without this case it would become x/lua.lua. The size test keeps
    // the subtraction from wrapping on short names.
    if (name.size() >= 4 && name.substr(name.size() - 4) == ".lua") return std::string(name);
    std::string path(name);
    std::replace(path.begin(), path.end(), '.', '/');
    return path + ".lua";
}

int Module(lua_State* L) {
    size_t length = 0;
    const char* nameText = luaL_checklstring(L, 1, &length);
    const std::string name(nameText, length);
    const Resource& resource = Resource::From(L);
    auto notInPackage = [&] {
        lua_pushnil(L);
        lua_pushfstring(L, "module '%s' is not in the package", name.c_str());
        return 2;
    };
    if (!IsModuleName(name)) return notInPackage();
    const std::string path = ModulePath(name);
    auto file = resource.Package().files.find(path);
    // The path is compared, not the name, so 'resource' and 'resource.lua' are both refused.
    if (path == "resource.lua" || file == resource.Package().files.end()) return notInPackage();
    const std::string& bytes = file->second;
    if (bytes.size() > kOneMiB || IsBinaryChunk(bytes)) {
        lua_pushnil(L);
        lua_pushfstring(L, "module '%s' is too large or is a binary chunk", name.c_str());
        return 2;
    }
    // The @ tells Lua that the name is a file, so messages start like res/broken.lua:1:.
    const std::string chunkName = "@" + resource.Name() + "/" + path;
    if (luaL_loadbufferx(L, bytes.data(), bytes.size(), chunkName.c_str(), "t") != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    // The chunk is compiled but not run; the caller gets the function.
    return 1;
}

int Read(lua_State* L) {
    // Taken as the exact key of a package file, with no dots replaced and no ending added.
    const std::string path = luaL_checkstring(L, 1);
    const auto& files = Resource::From(L).Package().files;
    auto file = files.find(path);
    if (file == files.end()) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, file->second.data(), file->second.size());
    return 1;
}

int Memory(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(Resource::From(L).MemoryInUse()));
    return 1;
}

}  // namespace

const luaL_Reg kSandboxCoreFunctions[] = {
    {"check", Guarded<Check>},
    {"killed", Guarded<Killed>},
    {"need", Guarded<Need>},
    {"has", Guarded<Has>},
    {"is_name", Guarded<IsName>},
    {"spawn", Guarded<Spawn>},
    {"wait", Guarded<Wait>},
    {"now", Guarded<Now>},
    {"json_encode", Guarded<JsonEncode>},
    {"json_decode", Guarded<JsonDecode>},
    {"load", Guarded<Load>},
    {"module", Guarded<Module>},
    {"read", Guarded<Read>},
    {"memory", Guarded<Memory>},
    {nullptr, nullptr},
};

}  // namespace Vantorel::Scripting
