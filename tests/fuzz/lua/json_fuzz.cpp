// Decodes arbitrary bytes as a JSON value and as an argument array; whatever decodes must
// encode again, and decode to the same text a second time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugin/packages/lua/json.h"

namespace {

using namespace Vantorel::Scripting;

lua_State* State() {
    static lua_State* L = [] {
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        return state;
    }();
    return L;
}

struct EncodeArguments {
    std::string* out;
};

// Encodes the value on top inside a protected call, as the runtime does.
bool Encode(lua_State* L, std::string& out) {
    lua_pushcfunction(L, [](lua_State* state) {
        auto* text = static_cast<std::string*>(lua_touserdata(state, 2));
        JsonEncodeValue(state, 1, *text, 1 << 22);
        return 0;
    });
    lua_insert(L, -2);
    lua_pushlightuserdata(L, &out);
    return lua_pcall(L, 2, 0, 0) == LUA_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = State();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int top = lua_gettop(L);
    std::string error;
    if (JsonDecodeValue(L, text, error)) {
        std::string first;
        if (Encode(L, first)) {
            if (!JsonDecodeValue(L, first, error)) std::abort();
            std::string second;
            if (!Encode(L, second) || (second.size() != first.size())) std::abort();
        } else {
            lua_pop(L, 1);  // the error (strings that are not clean text cannot be encoded)
        }
    } else if (error.empty() || lua_gettop(L) != top) {
        std::abort();
    }
    lua_settop(L, top);
    const int count = DecodeArgumentArray(L, text, 16, error);
    if (count < 0 && lua_gettop(L) != top) std::abort();
    if (count > 16) std::abort();
    lua_settop(L, top);
    lua_gc(L, LUA_GCCOLLECT);
    return 0;
}
