/*
 * Checks the two-call use of the module listing: a call without a buffer reports the bytes needed,
 * a second call fills a vector of that size, and the result must begin with the program and hold a
 * module registered just before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/win/modules.h"

namespace {

TEST(ProcessModulesTest, ListsTheProgramFirstAndRegisteredModules) {
    Win::HMODULE registered = Win::RegisterModule("Z:\\game\\red4ext\\Listed.dll", {});
    uint32_t needed = 0;
    ASSERT_TRUE(Win::EnumProcessModules(nullptr, 0, &needed));
    std::vector<Win::HMODULE> modules(needed / sizeof(Win::HMODULE));
    ASSERT_TRUE(Win::EnumProcessModules(modules.data(), needed, &needed));
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(modules.front(), Win::GetModuleHandle(nullptr));
    EXPECT_NE(std::find(modules.begin(), modules.end(), registered), modules.end());
    for (Win::HMODULE module : modules) EXPECT_FALSE(Win::GetModuleFileName(module).empty());

    Win::HMODULE two[2] = {};
    ASSERT_TRUE(Win::EnumProcessModules(two, sizeof two, &needed));  // a short buffer takes the first ones
    EXPECT_EQ(two[0], modules[0]);
    // The size reported covers the whole list rather than the two handles written, which is how a
    // caller learns that its buffer was short.
    EXPECT_EQ(needed, modules.size() * sizeof(Win::HMODULE));
}

}  // namespace
