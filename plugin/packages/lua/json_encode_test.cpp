/*
 * Checks the encoder by evaluating Lua expressions and comparing the JSON, or the error message,
 * character for character. Evaluation and encoding share one protected call, so a raised error
 * comes back as text. Separate tests cover what a single expected string cannot: member order, the
 * exact size limit, arguments taken from the stack, the escaping of raw bytes and independence
 * from the process locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "plugin/packages/lua/json.h"
#include "plugin/packages/lua/lua_test_state.h"

namespace Vantorel::Scripting {
namespace {

using Testing::LuaTestState;

// `error` is empty on success; after a failure `text` may hold the part written before it.
struct Encoded {
    std::string text;
    std::string error;
};

// The default limit of 1 << 20 bytes is far above what the table cases need, so just the tests
// that pass their own limit run into it.
Encoded Encode(LuaTestState& lua, const std::string& expression, size_t limit = 1 << 20) {
    Encoded result;
    result.error = lua.Protected([&](lua_State* L) {
        lua.Push(expression);
        JsonEncodeValue(L, -1, result.text, limit);
    });
    return result;
}

struct EncodeCase {
    std::string expression;
    std::string text;   // expected JSON when error is empty
    std::string error;  // expected Lua error text
};

class JsonEncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(JsonEncodeTest, EncodesOrRefuses) {
    LuaTestState lua;
    const Encoded result = Encode(lua, GetParam().expression);
    EXPECT_EQ(result.error, GetParam().error);
    // Text is compared for successes alone, because a refused value can leave partial output.
    if (GetParam().error.empty()) {
        EXPECT_EQ(result.text, GetParam().text);
    }
}

// Floats show their 17 digits, so 0.1 is written as 0.10000000000000001. Byte 1 in a string is
// refused with the UTF-8 message, although tab, newline and return are accepted and escaped.
// Wrapping {} 31 times makes 32 tables, which is the deepest that passes; one more wrap gives the
// same error as a table that contains itself.
INSTANTIATE_TEST_SUITE_P(Table, JsonEncodeTest, testing::Values(
    EncodeCase{"nil", "null", ""},
    EncodeCase{"true", "true", ""},
    EncodeCase{"false", "false", ""},
    EncodeCase{"3", "3", ""},
    EncodeCase{"-42", "-42", ""},
    EncodeCase{"math.mininteger", "-9223372036854775808", ""},
    EncodeCase{"math.maxinteger", "9223372036854775807", ""},
    EncodeCase{"3.0", "3.0", ""},
    EncodeCase{"-0.0", "-0.0", ""},
    EncodeCase{"0.1", "0.10000000000000001", ""},
    EncodeCase{"1.5", "1.5", ""},
    EncodeCase{"1e300", "1.0000000000000001e+300", ""},
    EncodeCase{"2^63", "9.2233720368547758e+18", ""},
    EncodeCase{"0/0", "", "a number that is not finite cannot be encoded"},
    EncodeCase{"1/0", "", "a number that is not finite cannot be encoded"},
    EncodeCase{"-1/0", "", "a number that is not finite cannot be encoded"},
    EncodeCase{"'plain'", "\"plain\"", ""},
    EncodeCase{"'tab\\tline\\nret\\r'", "\"tab\\tline\\nret\\r\"", ""},
    EncodeCase{"'q\"b\\\\s/'", "\"q\\\"b\\\\s/\"", ""},
    EncodeCase{"'caf\\u{e9}'", "\"caf\xC3\xA9\"", ""},
    EncodeCase{"'a\\1b'", "", "a string is not UTF-8 text"},
    EncodeCase{"'\\xff'", "", "a string is not UTF-8 text"},
    EncodeCase{"{}", "[]", ""},
    EncodeCase{"{1, 2, 3}", "[1,2,3]", ""},
    EncodeCase{"{1, {2, {}}, 'x'}", "[1,[2,[]],\"x\"]", ""},
    EncodeCase{"{a = 1}", "{\"a\":1}", ""},
    EncodeCase{"{1, 2, x = 3}", "", "table keys must be strings or form a sequence 1..n"},
    EncodeCase{"{[2] = 1}", "", "table keys must be strings or form a sequence 1..n"},
    EncodeCase{"{[1.5] = 1}", "", "table keys must be strings or form a sequence 1..n"},
    EncodeCase{"{[true] = 1}", "", "table keys must be strings or form a sequence 1..n"},
    EncodeCase{"{1, nil, 3, x = 1}", "", "the table mixes a sequence with other keys"},
    EncodeCase{"{['\\1'] = 1, b = 2}", "", "a table key is not UTF-8 text"},
    EncodeCase{"print", "", "a value of type function cannot be encoded"},
    EncodeCase{"coroutine.create(print)", "", "a value of type thread cannot be encoded"},
    EncodeCase{"(function() local t = {} t[1] = t return t end)()", "",
               "the table is nested too deep or refers to itself"},
    EncodeCase{"(function() local t = {} for i = 1, 31 do t = {t} end return t end)()",
               std::string(32, '[') + std::string(32, ']'), ""},
    EncodeCase{"(function() local t = {} for i = 1, 32 do t = {t} end return t end)()", "",
               "the table is nested too deep or refers to itself"}));

// Lua leaves the traversal order of string keys open, so both orders are accepted.
TEST(JsonEncode, ObjectKeepsEveryMemberInTraversalOrder) {
    LuaTestState lua;
    const Encoded result = Encode(lua, "{a = 1, b = 'x'}");
    ASSERT_EQ(result.error, "");
    EXPECT_TRUE(result.text == "{\"a\":1,\"b\":\"x\"}" || result.text == "{\"b\":\"x\",\"a\":1}") << result.text;
}

TEST(JsonEncode, RefusesTextPastTheLimit) {
    LuaTestState lua;
    // Eight characters and two quotes make exactly 10 bytes, which is allowed. With nine, the
    // check on the bare bytes still passes (9 is not above 10), and the check after writing finds
    // 11.
    EXPECT_EQ(Encode(lua, "'12345678'", 10).error, "");
    EXPECT_EQ(Encode(lua, "'123456789'", 10).error, "the value is too large to encode (limit 10 bytes)");
    // The text reaches 10 bytes at the 5 and 12 with ",6", so the error comes before the bracket
    // is closed. The five-element array below needs 5 digits, 4 commas and 2 brackets, which is
    // 11.
    EXPECT_EQ(Encode(lua, "{1, 2, 3, 4, 5, 6}", 10).error, "the value is too large to encode (limit 10 bytes)");
    EXPECT_EQ(Encode(lua, "{1, 2, 3, 4, 5}", 11).error, "");
}

TEST(JsonEncode, ArgumentArrayOfStackValues) {
    LuaTestState lua;
    std::string text;
    const std::string error = lua.Protected([&](lua_State* L) {
        lua_pushinteger(L, 1);
        // A nil between two arguments must keep its place as null, or the later ones would shift.
        lua_pushnil(L);
        lua_pushstring(L, "x");
        EncodeArgumentArray(L, 1, 3, text, 100);
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(text, "[1,null,\"x\"]");
    std::string empty;
    // With `last` below `first` no stack position is read, and the result is an empty array.
    EXPECT_EQ(lua.Protected([&](lua_State* L) { EncodeArgumentArray(L, 1, 0, empty, 100); }), "");
    EXPECT_EQ(empty, "[]");
}

TEST(JsonEncode, ArgumentArrayElementsStartOneLevelDeep) {
    LuaTestState lua;
    std::string text;
    const std::string error = lua.Protected([&](lua_State* L) {
        // The same 32 nested tables pass through JsonEncodeValue. Here the outermost starts at
        // depth 1, so the innermost lands on depth 32 and is refused.
        lua.Push("(function() local t = {} for i = 1, 31 do t = {t} end return t end)()");
        EncodeArgumentArray(L, 1, 1, text, 1 << 20);
    });
    EXPECT_EQ(error, "the table is nested too deep or refers to itself");
}

TEST(JsonWriteString, EscapesControlBytesAsLowerCaseHex) {
    std::string out;
    JsonWriteString(std::string("a\x01\x1f\x7f\x08/\xC3\xA9", 8), out);
    EXPECT_EQ(out, "\"a\\u0001\\u001f\\u007f\\u0008/\xC3\xA9\"");
}

// A decimal comma in the process locale must not leak into the text.
TEST(JsonEncode, NumbersIgnoreTheProcessLocale) {
    for (const char* locale : {"de_DE.UTF-8", "ru_RU.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale << " is missing (locales-all)";
        LuaTestState lua;
        EXPECT_EQ(Encode(lua, "1.5").text, "1.5");
        // 1e-7 has no exact binary form; its 17 digits are 9.9999999999999995, so this case also
        // puts a decimal point into text with an exponent.
        EXPECT_EQ(Encode(lua, "1e-7").text, "9.9999999999999995e-08");
        // The locale is shared by the whole process, so it is reset before the next round and the
        // next test.
        std::setlocale(LC_ALL, "C");
    }
}

}  // namespace
}  // namespace Vantorel::Scripting
