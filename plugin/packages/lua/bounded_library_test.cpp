/*
 * Compares the bounded string functions with the standard ones by running the same expression in
 * two Lua states, one of which has the functions replaced, and comparing the results as text. The
 * parameter lists hold expressions, not expected values, so a new case needs only one more string.
 * Sorting is checked by its own properties instead: the order, the elements kept and the error for
 * values that cannot be compared.
 */
#include "plugin/packages/lua/bounded_library.h"

#include <gtest/gtest.h>

#include <string>

#include "plugin/packages/lua/lua_test_state.h"

namespace Vantorel::Scripting {
namespace {

using Testing::LuaTestState;

// Every result of the expression (or its error) as one text, the same way in both states.
std::string Outcome(LuaTestState& lua, const std::string& expression) {
    // `pcall` turns an error into ordinary results, so error messages are compared too.
    // `table.pack` keeps the count in r.n, so nil results are not lost. Numbers are shown with
    // their subtype: find('hello world', 'o w') becomes "true:boolean ; integer 5 ; integer 7". An
    // iterator is run to its end and shown as two values per step, such as k1|v1.
    const std::string chunk =
        "local r = table.pack(pcall(function() return " + expression + " end))"
        " local out = {} for i = 1, r.n do"
        "   local v = r[i] if type(v) == 'function' then"
        "     local parts = {} for a, b in v do parts[#parts + 1] = tostring(a) .. '|' .. tostring(b) end"
        "     v = 'iter{' .. table.concat(parts, ',') .. '}'"
        "   end out[i] = math.type(v) or tostring(v) .. ':' .. type(v) .. (math.type(v) and '' or '') end"
        " for i = 1, r.n do if type(r[i]) == 'number' then out[i] = math.type(r[i]) .. ' ' .. tostring(r[i]) end end"
        " return table.concat(out, ' ; ')";
    if (luaL_loadstring(lua.L, chunk.c_str()) != LUA_OK || lua_pcall(lua.L, 0, 1, 0) != LUA_OK) {
        std::string error = lua_tostring(lua.L, -1);
        lua_pop(lua.L, 1);
        return "harness: " + error;
    }
    std::string text = lua_tostring(lua.L, -1);
    lua_pop(lua.L, 1);
    return text;
}

class BoundedAgainstStockTest : public testing::TestWithParam<std::string> {
protected:
    BoundedAgainstStockTest() { OpenBoundedLibraryFunctions(bounded_.L, steps_); }

    // Must stay above the states: members are destroyed in reverse order, and the budget has to
    // outlive the state that uses it.
    UnlimitedSteps steps_;
    LuaTestState stock_;
    LuaTestState bounded_;
};

TEST_P(BoundedAgainstStockTest, GivesTheStandardLibrarysResults) {
    EXPECT_EQ(Outcome(bounded_, GetParam()), Outcome(stock_, GetParam()));
}

// Start positions are the fine point here: 6 is just past 'hello' and still finds the empty
// pattern, 10 finds nothing, -2 starts at the second l, and 0 and -100 start at 1. Malformed
// patterns and wrong argument types must give the same error.
INSTANTIATE_TEST_SUITE_P(Find, BoundedAgainstStockTest, testing::Values(
    "string.find('hello world', 'o w')", "string.find('hello', 'l+')", "string.find('hello', 'xyz')",
    "string.find('hello', '')", "string.find('hello', '', 10)", "string.find('hello', '', 6)",
    "string.find('hello', 'l', -2)", "string.find('hello', 'l', -100)", "string.find('hello', 'h', 0)",
    "string.find('a.b', '.', 1, true)", "string.find('a+b', '+', 1, true)", "string.find('abc', '(b)(c)')",
    "string.find('abc', '()b()')", "string.find('  key = value', '^%s*(%w+)%s*=%s*(%w+)$')",
    "string.find('xabc', '^abc')", "string.find('abc', 'c$')", "string.find('a$c', '$c')",
    "string.find('abc', 'b', 1.0)", "string.find(12345, 34)", "string.find('abc', '[')",
    "string.find('abc', '%')", "string.find('abc', '(()')", "string.find('abc', 'a)')",
    "string.find('abc', '%1')", "string.find('abc', '%f')", "string.find('abc', '%b')",
    "string.find(nil, 'a')", "string.find('a', {})"));

// The doubled backslashes leave escapes such as \0 for Lua to read; a real zero byte would end the
// chunk early, as `luaL_loadstring` takes a zero-terminated text. The 33 open parentheses exceed
// Lua's usual limit of 32 captures.
INSTANTIATE_TEST_SUITE_P(Match, BoundedAgainstStockTest, testing::Values(
    "string.match('2024-05-17', '(%d+)-(%d+)-(%d+)')", "string.match('key=val', '(%w+)=(%w+)')",
    "string.match('  trim  ', '^%s*(.-)%s*$')", "string.match('THE (quick) fox', '%((%a+)%)')",
    "string.match('f(a(b)c)d', '%b()')", "string.match('THE quick', '%f[%a]%a+', 4)",
    "string.match('hello', '.-')", "string.match('hello', '.-l')", "string.match('hello', 'l*')",
    "string.match('hello', 'x?h')", "string.match('aaa', 'a-b')", "string.match('abab', '(ab)%1')",
    "string.match('[x]', '[]]')", "string.match('a-b', '[a%-]+')", "string.match('a^b', '[%^b]+')",
    "string.match('abc', '[^a]+')", "string.match('ABC def', '%u+')", "string.match('x\\0y', 'x%zy')",
    "string.match('x\\0y', '%c')", "string.match('tab\\there', '%s')", "string.match('p.u,n!', '%p+')",
    "string.match('0x1F', '%x+', 3)", "string.match('a1 b2', '%w%d')", "string.match('abc', '%g+')",
    "string.match('abc', '[a-c]+$')", "string.match('café', '[\\xC3\\xA9]+')",
    "string.match('hello', '()ll()')", "string.match(string.rep('a', 300), string.rep('a?', 60))",
    "string.match('x', string.rep('(', 33))", "string.match('abc', '%A')", "string.match('a.b', '%W')",
    "string.match('ab', '(a)(b)', 1)"));

// Empty matches must still move the iterator on: '()' over 'abc' yields the positions 1, 2, 3 and
// 4 and then stops.
INSTANTIATE_TEST_SUITE_P(Gmatch, BoundedAgainstStockTest, testing::Values(
    "string.gmatch('one two  three', '%a+')", "string.gmatch('k1=v1, k2=v2', '(%w+)=(%w+)')",
    "string.gmatch('abc', '')", "string.gmatch('abc', 'x*')", "string.gmatch('a,b,,c', '([^,]*)')",
    "string.gmatch('hello', 'l', 4)", "string.gmatch('hello', 'l', -1)", "string.gmatch('^a^a', '^a')",
    "string.gmatch('abc', '()')"));

// A nil or false replacement keeps the matched text, so $none stays as it is, while true or a
// table is an error. In a replacement string %0 is the whole match, so 'l+' with '%0%0' turns
// hello into hellllo.
INSTANTIATE_TEST_SUITE_P(Gsub, BoundedAgainstStockTest, testing::Values(
    "string.gsub('hello world', 'o', '0')", "string.gsub('hello world', 'o', '0', 1)",
    "string.gsub('hello', '', '-')", "string.gsub('abc', 'x*', '-')", "string.gsub('hello', 'l+', '%0%0')",
    "string.gsub('john smith', '(%w+) (%w+)', '%2 %1')", "string.gsub('abc', '%w', '%%')",
    "string.gsub('abc', '%w', '%1')", "string.gsub('abc', '()b', '%1')", "string.gsub('abc', '%w', '%9')",
    "string.gsub('abc', '%w', '%x')", "string.gsub('abc', '%w', '%')",
    "string.gsub('$name is $age', '%$(%w+)', {name = 'Bob', age = 42})",
    "string.gsub('$name $none', '%$(%w+)', {name = 'Bob'})",
    "string.gsub('a b', '%w', function(c) return c:upper() end)",
    "string.gsub('a b', '%w', function(c) return nil end)", "string.gsub('a b', '%w', function(c) return false end)",
    "string.gsub('a b', '%w', function(c) return {} end)", "string.gsub('a b', '(%w)', 5)",
    "string.gsub('abc', '^a', 'x')", "string.gsub('aaa', '^a', 'x')", "string.gsub('abc', 'c$', 'x')",
    "string.gsub('abc', '.', {a = true})", "string.gsub('abc', 'b')", "string.gsub('abc', 'b', 'x', 0)",
    "string.gsub('abc', 'b', 'x', -1)", "string.gsub('a.b.c', '%.', '/')"));

// The numbers come from 1 to n // 2 + 1, so from n = 3 on there must be duplicates: 100 elements
// share 51 values. Mixed types come last, where the failing comparison must come out as an error.
// The script returns a description of the first failure, or 'ok'.
TEST(BoundedSort, SortsLikeTheStandardLibrary) {
    UnlimitedSteps steps;
    LuaTestState lua;
    OpenBoundedLibraryFunctions(lua.L, steps);
    lua.Push(
        "(function()"
        "  math.randomseed(7)"
        "  for _, n in ipairs({0, 1, 2, 3, 11, 12, 13, 100, 1000, 5000}) do"
        "    local t, u = {}, {} for i = 1, n do t[i] = math.random(1, n // 2 + 1) end"
        "    table.sort(t) for i = 2, n do if t[i - 1] > t[i] then return 'unsorted ' .. n end end"
        "    for i = 1, n do u[i] = tostring(math.random(1000)) end"
        "    table.sort(u, function(a, b) return a > b end)"
        "    for i = 2, n do if u[i - 1] < u[i] then return 'unsorted desc ' .. n end end"
        "  end"
        "  local sorted = {} for i = 1, 2000 do sorted[i] = i end table.sort(sorted)"
        "  local reversed = {} for i = 1, 2000 do reversed[i] = 2001 - i end table.sort(reversed)"
        "  for i = 1, 2000 do if sorted[i] ~= i or reversed[i] ~= i then return 'wrong ' .. i end end"
        "  local ok, err = pcall(table.sort, {1, 'x', 2}) if ok then return 'mixed types sorted' end"
        "  return 'ok'"
        "end)()");
    EXPECT_STREQ(lua_tostring(lua.L, -1), "ok");
}

// An inconsistent comparison must not move the sort outside the table: the elements stay a
// permutation of the original.
TEST(BoundedSort, AHostileComparisonKeepsTheElements) {
    UnlimitedSteps steps;
    LuaTestState lua;
    OpenBoundedLibraryFunctions(lua.L, steps);
    // `pcall` lets the sort give up with an error, since only the elements matter here. With 3000
    // slots, no nil and no repeated value, none of the numbers can be lost. The comparison `a >=
    // b` breaks the rule that an element does not come before itself.
    lua.Push(
        "(function()"
        "  math.randomseed(3)"
        "  for _, cmp in ipairs({function() return true end, function() return math.random() < 0.5 end,"
        "                        function(a, b) return a >= b end}) do"
        "    local t = {} for i = 1, 3000 do t[i] = i end"
        "    pcall(table.sort, t, cmp)"
        "    local seen = {} for i = 1, 3000 do if seen[t[i]] or t[i] == nil then return 'lost ' .. i end seen[t[i]] = true end"
        "  end"
        "  return 'ok'"
        "end)()");
    EXPECT_STREQ(lua_tostring(lua.L, -1), "ok");
}

}  // namespace
}  // namespace Vantorel::Scripting
