/*
 * Runs a real Lua state on ResourceAlloc with a limit of 4 MiB and compares the account with Lua's
 * own count, at the limit and after recovery. SetUp hands Lua a pointer to the account, so the
 * account has to outlive the state, which TearDown closes before the final check for zero.
 */
#include "plugin/packages/lua/memory_account.h"

#include <gtest/gtest.h>

#include <lua.hpp>

namespace Vantorel::Scripting {
namespace {

// Lua reports whole KiB and the remaining bytes separately: 3 and 5 mean 3 * 1024 + 5 = 3077
// bytes.
uint64_t LuasOwnCount(lua_State* L) {
    return static_cast<uint64_t>(lua_gc(L, LUA_GCCOUNT)) * 1024 + static_cast<uint64_t>(lua_gc(L, LUA_GCCOUNTB));
}

// Runs a chunk; the error text, or "" when it succeeded.
std::string RunChunk(lua_State* L, const char* chunk) {
    if (luaL_loadstring(L, chunk) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    return "";
}

class MemoryAccountTest : public testing::Test {
protected:
    void SetUp() override {
        account.limit = 4 << 20;
        L = lua_newstate(ResourceAlloc, &account);
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
    }
    void TearDown() override {
        lua_close(L);
        EXPECT_EQ(account.used, 0u);  // every byte Lua took came back
    }

    MemoryAccount account;
    lua_State* L = nullptr;
};

TEST_F(MemoryAccountTest, CountsExactlyWhatLuaCounts) {
    EXPECT_EQ(account.used, LuasOwnCount(L));
    EXPECT_EQ(RunChunk(L, "t = {} for i = 1, 20000 do t[i] = tostring(i) .. 'x' end"), "");
    EXPECT_EQ(account.used, LuasOwnCount(L));
    EXPECT_EQ(RunChunk(L, "t = nil"), "");
    lua_gc(L, LUA_GCCOLLECT);
    EXPECT_EQ(account.used, LuasOwnCount(L));
}

TEST_F(MemoryAccountTest, NeverPassesTheLimitAndWorksAgainAfterFreeing) {
    uint64_t highest = 0;
    lua_pushlightuserdata(L, &highest);
    lua_pushlightuserdata(L, &account);
    // Lua code calls this as note() after each step, so the peak is sampled while the chunk runs,
    // not just after its failure.
    lua_pushcclosure(L, [](lua_State* state) {
        auto* top = static_cast<uint64_t*>(lua_touserdata(state, lua_upvalueindex(1)));
        auto* memory = static_cast<MemoryAccount*>(lua_touserdata(state, lua_upvalueindex(2)));
        if (memory->used > *top) *top = memory->used;
        return 0;
    }, 2);
    lua_setglobal(L, "note");
    // The string doubles from one byte; step 22 would need 4 MiB for the new string alone, so the
    // refusal comes there at the latest.
    const std::string grow = RunChunk(L, "s = 'x' while true do s = s .. s note() end");
    EXPECT_EQ(grow, "not enough memory");
    EXPECT_LE(highest, account.limit);
    EXPECT_LE(account.used, account.limit);
    const std::string table = RunChunk(L, "t = {} local i = 0 while true do i = i + 1 t[i] = i note() end");
    EXPECT_EQ(table, "not enough memory");
    EXPECT_LE(highest, account.limit);
    // Both globals still hold large values. They must be dropped before the collection can make
    // room for the 1 MiB string.
    EXPECT_EQ(RunChunk(L, "s, t = nil, nil"), "");
    lua_gc(L, LUA_GCCOLLECT);
    EXPECT_EQ(RunChunk(L, "s = string.rep('y', 1024 * 1024)"), "");
    EXPECT_EQ(account.used, LuasOwnCount(L));
}

}  // namespace
}  // namespace Vantorel::Scripting
