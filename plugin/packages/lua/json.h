#pragma once
// The JSON codec between Lua values and text: event arguments to and from the server, values
// exchanged with the pages, and json.encode/json.decode in scripts. Works straight on the
// Lua stack and keeps no state between calls. Numbers never depend on the process locale.
#include <lua.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace Vantorel::Scripting {

// Containers nest at most this deep; the value handed over is at depth 0.
inline constexpr int kJsonMaxDepth = 32;

// Appends the JSON of the value at `index` (none or nil gives null). Raises a Lua error when
// the value cannot be encoded or the text grows past `limit` bytes.
void JsonEncodeValue(lua_State* L, int index, std::string& out, size_t limit);

// Appends one JSON array of the values at stack positions first..last (none when last < first).
void EncodeArgumentArray(lua_State* L, int first, int last, std::string& out, size_t limit);

// Appends one JSON string literal of the bytes, unchanged but for the escapes JSON needs.
void JsonWriteString(std::string_view bytes, std::string& out);

// Pushes the value the text holds. On failure nothing is pushed and `error` names the first
// problem and its byte offset. Never raises for bad text.
bool JsonDecodeValue(lua_State* L, std::string_view text, std::string& error);

// Pushes the elements of the JSON array in the text as separate values and returns how many;
// -1 with `error` set (and nothing pushed) when the text is not an array of at most `most`.
int DecodeArgumentArray(lua_State* L, std::string_view text, int most, std::string& error);

}  // namespace Vantorel::Scripting
