/*
 * Runs a manifest as a Lua chunk in a short-lived state and copies its checked fields into a
 * ResourceManifest. ReadResourceManifest opens the state under a memory limit and enters
 * ReadInState through lua_pcall. There the chunk calls the global `resource`, which parks its
 * table in the registry, and the readers then check that table field by field. A refusal is raised
 * with Fail and comes back as the error text. The caller's manifest is filled only after the last
 * reader has passed. No standard library is opened, so the chunk has little more than `resource`
 * to call.
 */
#include "plugin/packages/lua/resource_manifest.h"

#include <lua.hpp>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "plugin/packages/lua/memory_account.h"
#include "plugin/packages/lua/script_names.h"

namespace Vantorel::Scripting {
namespace {

// 1 MiB for the whole state, including the compiled chunk and its table.
constexpr uint64_t kManifestMemory = 1 << 20;
constexpr int kManifestInstructions = 100000;
constexpr size_t kMaxScripts = 256;
constexpr size_t kMaxPermissions = 64;
constexpr const char* kManifestKey = "vantorel.manifest";
// Precompiled Lua chunks begin with this byte, which lets them be refused with a message of their
// own.
constexpr char kBinaryChunkMark = 27;

// Raises the text as it stands: the manifest's own errors name no position.
[[noreturn]] void Fail(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
    lua_error(L);
    throw std::logic_error("lua_error returned");  // never reached
}

void TooLong(lua_State* L, lua_Debug*) { Fail(L, "the manifest runs for too long"); }

// The table is kept in the registry, which the chunk cannot reach by name. It is the same table
// and not a copy, so changes the chunk makes to it after the call still count.
int DeclareResource(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    if (lua_getfield(L, LUA_REGISTRYINDEX, kManifestKey) != LUA_TNIL) Fail(L, "resource is declared twice");
    lua_pushvalue(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kManifestKey);
    return 0;
}

// The view points into Lua's string and holds only while the value stays on the stack, so callers
// copy what they keep before popping. They also check for a string first, since lua_tolstring
// would turn a number into one in place.
std::string_view ViewOf(lua_State* L, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return {text, length};
}

bool IsVersionByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
           c == '.' || c == '_';
}

void CheckKeys(lua_State* L, int table) {
    static const std::set<std::string_view> kFields = {"name",        "version", "api",   "scripts",
                                                       "permissions", "description", "author"};
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        // Drops the value and leaves the key, which lua_next needs on top to find the next entry.
        // A list-style entry such as { "a" } has the key 1 and is refused as not a string.
        lua_pop(L, 1);
        if (lua_type(L, -1) != LUA_TSTRING) Fail(L, "the manifest has a key that is not a string");
        const std::string_view key = ViewOf(L, -1);
        if (!kFields.contains(key)) Fail(L, "unknown manifest field '" + std::string(key) + "'");
    }
}

void ReadName(lua_State* L, int table, ResourceManifest& manifest) {
    lua_getfield(L, table, "name");
    if (lua_type(L, -1) != LUA_TSTRING || !IsResourceName(ViewOf(L, -1))) {
        Fail(L, "name must be 1..32 characters of a-z 0-9 _ -");
    }
    manifest.name = ViewOf(L, -1);
    lua_pop(L, 1);
}

void ReadVersion(lua_State* L, int table, ResourceManifest& manifest) {
    const int type = lua_getfield(L, table, "version");
    if (type == LUA_TNIL) {
        // A missing version is accepted and reads as "0"; an empty string is refused.
        manifest.version = "0";
    } else {
        if (type != LUA_TSTRING) Fail(L, "version must be a string");
        const std::string_view version = ViewOf(L, -1);
        if (version.empty() || version.size() > 32) Fail(L, "version must be 1..32 characters");
        if (!std::all_of(version.begin(), version.end(), IsVersionByte)) Fail(L, "version has forbidden characters");
        manifest.version = version;
    }
    lua_pop(L, 1);
}

void ReadApi(lua_State* L, int table, ResourceManifest& manifest) {
    lua_getfield(L, table, "api");
    // lua_isinteger looks at the stored type, so both 1.0 and "1" are refused.
    if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) < 1) Fail(L, "api must be a whole number starting at 1");
    const lua_Integer api = lua_tointeger(L, -1);
    // Compared at full width before the cast to 32 bits, so a huge number cannot wrap round to an
    // accepted one.
    if (api > kScriptApi) {
        Fail(L, "the resource needs script api " + std::to_string(api) + ", this client has " +
                    std::to_string(kScriptApi));
    }
    manifest.api = static_cast<uint32_t>(api);
    lua_pop(L, 1);
}

// An absent list is empty; otherwise a table whose elements 1 to its raw length are strings.
std::vector<std::string> ReadList(lua_State* L, int table, const char* field, size_t most) {
    std::vector<std::string> entries;
    const int type = lua_getfield(L, table, field);
    if (type == LUA_TNIL) {
        lua_pop(L, 1);
        return entries;
    }
    const std::string name(field);
    if (type != LUA_TTABLE) Fail(L, name + " must be a list of strings");
    // The raw length ignores metamethods, and it is checked against the maximum before an entry is
    // copied.
    const lua_Unsigned length = lua_rawlen(L, -1);
    if (length > most) Fail(L, name + " has too many entries");
    for (lua_Unsigned i = 1; i <= length; ++i) {
        // A hole inside the length reads as nil and is refused like any other value that is not a
        // string.
        if (lua_rawgeti(L, -1, static_cast<lua_Integer>(i)) != LUA_TSTRING) Fail(L, name + " must be a list of strings");
        entries.emplace_back(ViewOf(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return entries;
}

void ReadScripts(lua_State* L, int table, ResourceManifest& manifest) {
    std::vector<std::string> scripts = ReadList(L, table, "scripts", kMaxScripts);
    if (scripts.empty()) Fail(L, "scripts must list at least one file");
    std::set<std::string> seen;
    for (const std::string& path : scripts) {
        if (!IsScriptPath(path)) Fail(L, "script path '" + path + "' is not allowed");
        // insert reports false for a path already seen, so the second "a.lua" in a list fails
        // here.
        if (path == "resource.lua" || !seen.insert(path).second) {
            Fail(L, "script '" + path + "' is listed twice or is the manifest itself");
        }
    }
    manifest.scripts = std::move(scripts);
}

// Bits are combined with OR, so naming a permission twice changes nothing, and an absent list adds
// none.
void ReadPermissions(lua_State* L, int table, ResourceManifest& manifest) {
    for (const std::string& word : ReadList(L, table, "permissions", kMaxPermissions)) {
        const std::optional<uint32_t> bit = PermissionFromName(word);
        if (!bit) Fail(L, "unknown permission '" + word + "'");
        manifest.permissions |= *bit;
    }
}

// Bundles the input and the output, because lua_pcall passes them to ReadInState as one pointer.
struct Reading {
    std::string_view source;
    ResourceManifest* manifest;
};

int ReadInState(lua_State* L) {
    const Reading& reading = *static_cast<const Reading*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    // Set before loading so that it covers the chunk's whole run; an endless loop ends in TooLong
    // after 100000 instructions.
    lua_sethook(L, TooLong, LUA_MASKCOUNT, kManifestInstructions);
    lua_pushcfunction(L, DeclareResource);
    lua_setglobal(L, "resource");
    if (!reading.source.empty() && reading.source[0] == kBinaryChunkMark) Fail(L, "binary chunks are not allowed");
    // The "=" makes Lua show the chunk name as it stands in messages, and "t" accepts source text
    // only. On failure the message is already on the stack, so lua_error passes it on.
    if (luaL_loadbufferx(L, reading.source.data(), reading.source.size(), "=resource.lua", "t") != LUA_OK) {
        lua_error(L);
    }
    lua_call(L, 0, 0);
    lua_sethook(L, nullptr, 0, 0);
    if (lua_getfield(L, LUA_REGISTRYINDEX, kManifestKey) != LUA_TTABLE) {
        Fail(L, "the manifest does not call resource { ... }");
    }
    // Kept as an absolute index, since the readers push values and a negative index would shift.
    const int table = lua_gettop(L);
    CheckKeys(L, table);
    ResourceManifest& manifest = *reading.manifest;
    ReadName(L, table, manifest);
    ReadVersion(L, table, manifest);
    ReadApi(L, table, manifest);
    ReadScripts(L, table, manifest);
    ReadPermissions(L, table, manifest);
    return 0;
}

// Lua aborts the process if a panic handler returns, so this one leaves by an exception that
// ReadResourceManifest catches.
int ThrowOnPanic(lua_State*) { throw std::runtime_error("lua panic"); }

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

}  // namespace

// Accepts relative paths of plain segments, from "a.lua" at 5 characters up to 120. A segment may
// not be empty, start with a dot or end with one, which refuses "/x.lua", "a//b.lua", "../x.lua"
// and "a./b.lua".
bool IsScriptPath(std::string_view path) {
    if (path.size() < 5 || path.size() > 120 || !path.ends_with(".lua")) return false;
    char previous = '/';  // the start counts as a segment boundary
    for (char c : path) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
        if (!word && c != '.' && c != '/') return false;
        if ((c == '.' || c == '/') && previous == '/') return false;
        if (c == '/' && previous == '.') return false;
        previous = c;
    }
    return path.back() != '/';
}

bool ReadResourceManifest(std::string_view source, ResourceManifest& manifest, std::string& error) {
    // Reset first, so a failed read leaves default values and not those of an earlier manifest.
    manifest = ResourceManifest{};
    if (source.size() > kMaxResourceManifestBytes) {
        error = "the manifest is larger than 64 KiB";
        return false;
    }
    // Declared before the state so that it is destroyed after it: lua_close still frees its blocks
    // through this account.
    MemoryAccount account{0, kManifestMemory, nullptr};
    std::unique_ptr<lua_State, StateCloser> state(lua_newstate(ResourceAlloc, &account));
    if (!state) {
        error = "out of memory";
        return false;
    }
    lua_State* L = state.get();
    lua_atpanic(L, ThrowOnPanic);
    // The readers fill this local copy, so a manifest refused halfway never reaches the caller in
    // part.
    ResourceManifest read;
    Reading reading{source, &read};
    try {
        lua_pushcfunction(L, ReadInState);
        lua_pushlightuserdata(L, &reading);
        const int status = lua_pcall(L, 1, 0, 0);
        if (status != LUA_OK) {
            // Lua's C++ build reports an exception of ours with a status of its own and no message.
            const bool luaError = status == LUA_ERRRUN || status == LUA_ERRMEM || status == LUA_ERRERR;
            // The message is copied into error here, before the state that owns it is closed on
            // return.
            error = luaError && lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "the manifest failed";
            return false;
        }
    } catch (const std::exception&) {
        error = "the manifest failed";
        return false;
    }
    manifest = std::move(read);
    return true;
}

}  // namespace Vantorel::Scripting
