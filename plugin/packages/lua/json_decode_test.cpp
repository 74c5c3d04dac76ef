/*
 * Checks the decoder through tables of texts, each paired with a Lua condition on the result or
 * with the exact error message. Every table case gets its own Lua state and also checks the stack
 * height, since callers count on nothing being left after a failure. Two further tests cover what
 * single texts cannot show: that a decimal comma in the process locale changes nothing, and that
 * encoded values come back equal and with the same number type.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "plugin/packages/lua/json.h"
#include "plugin/packages/lua/lua_test_state.h"

namespace Vantorel::Scripting {
namespace {

using Testing::LuaTestState;

// A filled `error` selects the failure path, and `check` is then not looked at.
struct DecodeCase {
    std::string text;
    std::string check;  // a Lua condition on the decoded value `v`, when error is empty
    std::string error;
};

class JsonDecodeTest : public testing::TestWithParam<DecodeCase> {};

// The error is compared whole, offset included, so moving the read position before a Fail call
// shows up here.
TEST_P(JsonDecodeTest, DecodesOrNamesTheFirstProblem) {
    LuaTestState lua;
    std::string error;
    const bool ok = JsonDecodeValue(lua.L, GetParam().text, error);
    if (!GetParam().error.empty()) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, GetParam().error);
        // Texts that fail halfway through a container have already pushed tables and keys, and
        // these must be gone.
        EXPECT_EQ(lua_gettop(lua.L), 0);
        return;
    }
    // Stops here on failure, as there would be no decoded value for the condition to look at.
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(lua_gettop(lua.L), 1);
    EXPECT_TRUE(lua.Holds("v", GetParam().check)) << GetParam().check;
}

// The offsets follow the read position: a malformed start such as 01 reports byte 0, while 1e400
// is read to its end before the range is known and reports byte 5. Whole numbers are checked with
// math.type, because v == 2 holds for the integer and the float alike. In the depth cases 32
// brackets pass, and 31 steps of [1] reach the innermost table; the 33rd bracket, at byte 32, is
// refused. The \xff case fixes that raw bytes are not checked for UTF-8.
INSTANTIATE_TEST_SUITE_P(Table, JsonDecodeTest, testing::Values(
    DecodeCase{"null", "v == nil", ""},
    DecodeCase{" true ", "v == true", ""},
    DecodeCase{"false", "v == false", ""},
    DecodeCase{"3", "math.type(v) == 'integer' and v == 3", ""},
    DecodeCase{"-0", "math.type(v) == 'integer' and v == 0", ""},
    DecodeCase{"9223372036854775807", "math.type(v) == 'integer' and v == math.maxinteger", ""},
    DecodeCase{"-9223372036854775808", "math.type(v) == 'integer' and v == math.mininteger", ""},
    DecodeCase{"9223372036854775808", "math.type(v) == 'float' and v == 2^63", ""},
    DecodeCase{"1.5", "v == 1.5", ""},
    DecodeCase{"2.0", "math.type(v) == 'float' and v == 2", ""},
    DecodeCase{"1E3", "math.type(v) == 'float' and v == 1000", ""},
    DecodeCase{"-2.5e-3", "v == -0.0025", ""},
    DecodeCase{"1e-400", "v == 0", ""},
    DecodeCase{"1e400", "", "a number is out of range at byte 5"},
    DecodeCase{"-1e99999999999999999999", "", "a number is out of range at byte 23"},
    DecodeCase{"01", "", "a value is expected at byte 0"},
    DecodeCase{"-", "", "a value is expected at byte 0"},
    DecodeCase{"1.e5", "", "a bad number at byte 2"},
    DecodeCase{"1e+", "", "a bad number at byte 3"},
    DecodeCase{"+1", "", "a value is expected at byte 0"},
    DecodeCase{"\"a\\\"b\\\\c\\/d\"", "v == 'a\"b\\\\c/d'", ""},
    DecodeCase{"\"\\b\\f\\n\\r\\t\"", "v == '\\b\\f\\n\\r\\t'", ""},
    DecodeCase{"\"\\u00e9\\u20AC\"", "v == '\\u{e9}\\u{20ac}'", ""},
    DecodeCase{"\"\\ud83d\\ude00\"", "v == '\\xF0\\x9F\\x98\\x80'", ""},
    DecodeCase{"\"\\u0000\"", "v == '\\0'", ""},
    DecodeCase{"\"\xff\"", "v == '\\xff'", ""},
    DecodeCase{"\"\\ude00\"", "", "a lone surrogate at byte 7"},
    DecodeCase{"\"\\ud83dx\"", "", "a lone surrogate at byte 7"},
    DecodeCase{"\"\\ud83d\\u0041\"", "", "a lone surrogate at byte 13"},
    DecodeCase{"\"\\u12\"", "", "a short unicode escape at byte 3"},
    DecodeCase{"\"\\u12G4\"", "", "a bad unicode escape at byte 3"},
    DecodeCase{"\"\\x\"", "", "a bad escape at byte 2"},
    DecodeCase{"\"abc", "", "a string is not closed at byte 4"},
    DecodeCase{"\"abc\\", "", "a string is not closed at byte 5"},
    DecodeCase{"\"a\nb\"", "", "a control character inside a string at byte 2"},
    DecodeCase{"[]", "type(v) == 'table' and next(v) == nil", ""},
    DecodeCase{"[1, \"x\", [true]]", "v[1] == 1 and v[2] == 'x' and v[3][1] == true and #v == 3", ""},
    DecodeCase{"[null, 2]", "v[1] == nil and v[2] == 2", ""},
    DecodeCase{"[1,,2]", "", "a value is expected at byte 3"},
    DecodeCase{"[1,]", "", "a value is expected at byte 3"},
    DecodeCase{"[1 2]", "", "a comma or a closing bracket is expected at byte 3"},
    DecodeCase{"[1", "", "a comma or a closing bracket is expected at byte 2"},
    DecodeCase{"{}", "type(v) == 'table' and next(v) == nil", ""},
    DecodeCase{"{\"a\": 1, \"b\": {\"c\": [2]}}", "v.a == 1 and v.b.c[1] == 2", ""},
    DecodeCase{"{\"a\": null}", "type(v) == 'table' and next(v) == nil", ""},
    DecodeCase{"{\"a\": 1, \"a\": 2}", "v.a == 2", ""},
    DecodeCase{"{\"a\": 1, \"a\": null}", "v.a == 1", ""},
    DecodeCase{"{1: 2}", "", "a key is expected at byte 1"},
    DecodeCase{"{\"a\" 1}", "", "a colon is expected at byte 5"},
    DecodeCase{"{\"a\": 1 \"b\"}", "", "a comma or a closing bracket is expected at byte 8"},
    DecodeCase{"{\"a\": 1,}", "", "a key is expected at byte 8"},
    DecodeCase{"null x", "", "unexpected text after the value at byte 5"},
    DecodeCase{"nullx", "", "unexpected text after the value at byte 4"},
    DecodeCase{"", "", "unexpected end of text at byte 0"},
    DecodeCase{"  ", "", "unexpected end of text at byte 2"},
    DecodeCase{std::string(32, '[') + std::string(32, ']'),
               std::string("type(v").append([] { std::string path; for (int i = 0; i < 31; ++i) path += "[1]"; return path; }()).append(") == 'table'"), ""},
    DecodeCase{std::string(33, '[') + std::string(33, ']'), "",
               "the text is nested too deep at byte 32"}));

// When `count` is -1, `result` holds the expected error message instead of a condition.
struct ArgumentCase {
    std::string text;
    int count;           // -1 for a failure
    std::string result;  // Lua condition on the values a, b, c ..., or the error
};

class ArgumentArrayTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentArrayTest, PushesEachElement) {
    LuaTestState lua;
    std::string error;
    // The limit of 16 is what the two Numbers cases sit on either side of.
    const int count = DecodeArgumentArray(lua.L, GetParam().text, 16, error);
    // The loop below pops `count` values, so a wrong count has to end the test here.
    ASSERT_EQ(count, GetParam().count) << error;
    if (count < 0) {
        EXPECT_EQ(error, GetParam().result);
        EXPECT_EQ(lua_gettop(lua.L), 0);
        return;
    }
    ASSERT_EQ(lua_gettop(lua.L), count);
    // Gathers the separate values into one table so that a condition can read them as a[1], a[2]
    // and so on. The new table is moved below them to position 1; each lua_rawseti then pops the
    // top value, which is why the index runs down from `count`. A nil element leaves a hole in the
    // table.
    lua_createtable(lua.L, count, 0);
    lua_insert(lua.L, 1);
    for (int i = count; i >= 1; --i) lua_rawseti(lua.L, 1, i);
    EXPECT_TRUE(lua.Holds("a", GetParam().result)) << GetParam().result;
}

// Numbers(3) gives "[1,2,3]".
std::string Numbers(int count) {
    std::string text = "[";
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "," : "") + std::to_string(i);
    return text + "]";
}

// Sixteen elements fit and seventeen do not, and that error has no offset. Spaces around and
// inside the brackets are accepted, but text after the closing one is refused even though the
// element was already pushed.
INSTANTIATE_TEST_SUITE_P(Table, ArgumentArrayTest, testing::Values(
    ArgumentCase{"[]", 0, "true"},
    ArgumentCase{" [ ] ", 0, "true"},
    ArgumentCase{"[1, null, \"x\"]", 3, "a[1] == 1 and a[2] == nil and a[3] == 'x'"},
    ArgumentCase{Numbers(16), 16, "a[16] == 16"},
    ArgumentCase{Numbers(17), -1, "too many arguments"},
    ArgumentCase{"", -1, "the text is not an array at byte 0"},
    ArgumentCase{"  ", -1, "the text is not an array at byte 2"},
    ArgumentCase{"{}", -1, "the text is not an array at byte 0"},
    ArgumentCase{"[1] x", -1, "unexpected text after the value at byte 4"},
    ArgumentCase{"[1 2]", -1, "a comma or a closing bracket is expected at byte 3"},
    ArgumentCase{"[1", -1, "a comma or a closing bracket is expected at byte 2"},
    ArgumentCase{"[1,]", -1, "a value is expected at byte 3"}));

TEST(JsonDecode, NumbersIgnoreTheProcessLocale) {
    // German uses a decimal comma, so a reader that follows the locale would stop at the point and
    // give 1. setlocale returns null for a locale that is not installed; the test then fails
    // instead of passing without having tested anything.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is missing (locales-all)";
    LuaTestState lua;
    std::string error;
    ASSERT_TRUE(JsonDecodeValue(lua.L, "1.25", error)) << error;
    EXPECT_EQ(lua_tonumber(lua.L, -1), 1.25);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

// Every encoded value decodes to an equal value; floats keep every bit.
TEST(JsonCodec, RoundTripsValues) {
    LuaTestState lua;
    // The floats include values that need all 17 digits, the smallest positive double, and 2^53 +
    // 1.0, which is whole and must still come back as a float. The empty table is written as []
    // and read back as an empty table.
    const char* values[] = {
        "0", "-1", "math.maxinteger", "math.mininteger", "0.1", "-2.5e-300", "1/3", "2^53 + 1.0", "5e-324",
        "''", "'\\u{10FFFF} and \"quotes\" \\\\ \\t'", "{}", "{1, 2.5, 'x', {true, false}}",
        "{a = {b = {c = 'd'}}, n = -7}",
    };
    // Comparing math.type as well as the value tells 1 from 1.0. The first loop finds members that
    // are missing or different in y; the second finds members that y has in excess.
    lua.Push(
        "function(a, b) local function eq(x, y) if type(x) ~= type(y) then return false end "
        "if type(x) ~= 'table' then return x == y and math.type(x) == math.type(y) end "
        "for k, v in pairs(x) do if not eq(v, y[k]) then return false end end "
        "for k in pairs(y) do if x[k] == nil then return false end end return true end return eq(a, b) end");
    lua_setglobal(lua.L, "same");
    for (const char* value : values) {
        std::string text;
        // The encoder raises Lua errors, which outside a protected call would end the process.
        // Decoding needs no such wrapper for bad text, since it reports that through its return
        // value.
        ASSERT_EQ(lua.Protected([&](lua_State* L) {
            lua.Push(value);
            JsonEncodeValue(L, -1, text, 1 << 20);
        }), "") << value;
        std::string error;
        ASSERT_TRUE(JsonDecodeValue(lua.L, text, error)) << text << ": " << error;
        EXPECT_TRUE(lua.Holds("decoded", std::string("same(decoded, ") + value + ")")) << value << " -> " << text;
    }
}

}  // namespace
}  // namespace Vantorel::Scripting
