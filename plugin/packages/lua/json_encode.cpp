/*
 * Writes a Lua value as JSON by walking it recursively on the Lua stack and appending to the
 * caller's string. A table is first measured in a full pass, which decides between array, object
 * and refusal, and then written in a second pass. Problems are raised as Lua errors, so callers
 * must run inside a protected call, and text appended before the error stays in the string. The
 * size limit applies to the whole string, including whatever it held beforehand.
 */
#include <charconv>
#include <cmath>

#include "plugin/packages/lua/clean_utf8.h"
#include "plugin/packages/lua/json.h"

namespace Vantorel::Scripting {
namespace {

// Holds just a pointer, a reference and a number, so an error raised midway leaves nothing of its
// own to release.
struct Encoder {
    lua_State* L;
    std::string& out;
    size_t limit;

    // luaL_error does not return, and the callers rely on that: none of them has a way to carry on
    // afterwards.
    void TooLarge() {
        luaL_error(L, "the value is too large to encode (limit %d bytes)", static_cast<int>(limit));
    }

    void CheckLimit() {
        if (out.size() > limit) TooLarge();
    }

    void Integer(lua_Integer value) {
        // The longest integer, -9223372036854775808, takes 20 characters.
        char text[24];
        auto result = std::to_chars(text, text + sizeof text, static_cast<long long>(value));
        out.append(text, result.ptr);
    }

    // The C library's "%.17g" in the C locale, marked as a float when it reads as a whole number.
    void Float(lua_Number value) {
        // JSON has no notation for infinity or NaN.
        if (!std::isfinite(value)) luaL_error(L, "a number that is not finite cannot be encoded");
        char text[40];
        auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
        std::string_view written(text, static_cast<size_t>(result.ptr - text));
        out.append(written);
        // 3.0 comes out of to_chars as "3" and would be decoded as an integer; the suffix keeps it
        // a float. Text with an exponent already reads back as one.
        if (written.find_first_of(".eE") == std::string_view::npos) out.append(".0");
    }

    void String(int index) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        std::string_view text(bytes, length);
        if (!IsCleanUtf8(text)) luaL_error(L, "a string is not UTF-8 text");
        // A literal is never shorter than its bytes; refuse before copying a huge string.
        if (out.size() + length > limit) TooLarge();
        JsonWriteString(text, out);
    }

    // Leaves the stack as it found it, so Array and Object can pop the value after the call.
    void Value(int index, int depth) {
        switch (lua_type(L, index)) {
            case LUA_TNONE:
            case LUA_TNIL: out.append("null"); break;
            case LUA_TBOOLEAN: out.append(lua_toboolean(L, index) ? "true" : "false"); break;
            case LUA_TNUMBER:
                if (lua_isinteger(L, index)) {
                    Integer(lua_tointeger(L, index));
                } else {
                    Float(lua_tonumber(L, index));
                }
                break;
            case LUA_TSTRING: String(index); break;
            case LUA_TTABLE: Table(index, depth); break;
            default:
                luaL_error(L, "a value of type %s cannot be encoded", luaL_typename(L, index));
        }
        // Checking after each value stops a long table soon after it crosses the limit. It also
        // counts the quotes and escapes that the early check in String leaves out.
        CheckLimit();
    }

    struct Shape {
        lua_Unsigned entries = 0;
        bool allStringKeys = true;
    };

    Shape Measure(int table) {
        Shape shape;
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            ++shape.entries;
            // Looks at the key's type without converting it: lua_tolstring would turn a number key
            // into a string in place and confuse lua_next.
            if (lua_type(L, -2) != LUA_TSTRING) shape.allStringKeys = false;
            lua_pop(L, 1);
        }
        return shape;
    }

    void Table(int index, int depth) {
        // This is also what ends the walk through a table that contains itself.
        if (depth >= kJsonMaxDepth) luaL_error(L, "the table is nested too deep or refers to itself");
        luaL_checkstack(L, 4, "the table is nested too deep");
        // A relative index such as -1 would point elsewhere as soon as a key is pushed.
        const int table = lua_absindex(L, index);
        const lua_Unsigned length = lua_rawlen(L, table);
        const Shape shape = Measure(table);
        if (shape.entries == 0) {
            // An empty table could be either kind; it is written as an array.
            out.append("[]");
            return;
        }
        // Equal counts mean a sequence unless there is a hole: {1, nil, 3, x = 1} can have length
        // 3 and three entries, so Array still checks each element. If 1..n are all present, no
        // entry is left for another key.
        if (shape.entries == length) {
            Array(table, length, depth);
            return;
        }
        if (!shape.allStringKeys) luaL_error(L, "table keys must be strings or form a sequence 1..n");
        Object(table, depth);
    }

    void Array(int table, lua_Unsigned length, int depth) {
        out.push_back('[');
        for (lua_Unsigned i = 1; i <= length; ++i) {
            if (i > 1) out.push_back(',');
            if (lua_rawgeti(L, table, static_cast<lua_Integer>(i)) == LUA_TNIL) {
                luaL_error(L, "the table mixes a sequence with other keys");
            }
            Value(-1, depth + 1);
            lua_pop(L, 1);
        }
        out.push_back(']');
    }

    void Object(int table, int depth) {
        out.push_back('{');
        bool first = true;
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            if (!first) out.push_back(',');
            first = false;
            size_t length = 0;
            // Table lets just string keys through to here, so this call converts nothing and
            // lua_next can go on from the key.
            const char* key = lua_tolstring(L, -2, &length);
            if (!IsCleanUtf8({key, length})) luaL_error(L, "a table key is not UTF-8 text");
            JsonWriteString({key, length}, out);
            out.push_back(':');
            Value(-1, depth + 1);
            lua_pop(L, 1);
        }
        out.push_back('}');
    }
};

// Byte 127 is escaped as well, though JSON would allow it raw. Bytes of 128 and above pass
// unchanged.
bool NeedsEscape(unsigned char byte) { return byte < 32 || byte == 127 || byte == '"' || byte == '\\'; }

void WriteEscape(unsigned char byte, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    switch (byte) {
        case '\t': out.append("\\t"); return;
        case '\n': out.append("\\n"); return;
        case '\r': out.append("\\r"); return;
        case '"': out.append("\\\""); return;
        case '\\': out.append("\\\\"); return;
        default: break;
    }
    const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
    out.append(escape, sizeof escape);
}

}  // namespace

void JsonWriteString(std::string_view bytes, std::string& out) {
    out.push_back('"');
    // Start of the bytes not yet written; they are copied in one piece when an escape or the end
    // is reached.
    size_t run = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!NeedsEscape(byte)) continue;
        out.append(bytes.substr(run, i - run));
        WriteEscape(byte, out);
        run = i + 1;
    }
    out.append(bytes.substr(run));
    out.push_back('"');
}

void JsonEncodeValue(lua_State* L, int index, std::string& out, size_t limit) {
    Encoder{L, out, limit}.Value(lua_absindex(L, index), 0);
}

void EncodeArgumentArray(lua_State* L, int first, int last, std::string& out, size_t limit) {
    Encoder encoder{L, out, limit};
    out.push_back('[');
    for (int i = first; i <= last; ++i) {
        if (i > first) out.push_back(',');
        // The surrounding array counts as depth 0, which leaves the elements one level less for
        // nesting.
        encoder.Value(i, 1);
    }
    out.push_back(']');
    // The closing bracket comes after the last check made in Value, and an empty range makes none.
    encoder.CheckLimit();
}

}  // namespace Vantorel::Scripting
