/*
 * Runs one table of names through the three name rules and checks the permission words in both
 * directions. Each table row becomes its own test case, with the expected answer of each rule side
 * by side.
 */
#include "plugin/packages/lua/script_names.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantorel::Scripting {
namespace {

struct NameCase {
    std::string name;
    bool event;
    bool command;
    bool resource;
};

class ScriptNamesTest : public testing::TestWithParam<NameCase> {};

// The streamed word tells which of the three rules failed for a row.
TEST_P(ScriptNamesTest, FollowsEachRule) {
    EXPECT_EQ(IsEventName(GetParam().name), GetParam().event) << "event";
    EXPECT_EQ(IsCommandName(GetParam().name), GetParam().command) << "command";
    EXPECT_EQ(IsResourceName(GetParam().name), GetParam().resource) << "resource";
}

// The repeated 'a' rows sit on both sides of each limit: 24 and 25 for commands, 32 and 33 for
// resources, 48 and 49 for events. The \xC3\xA9 row is one accented letter in UTF-8, two bytes
// that no rule accepts.
INSTANTIATE_TEST_SUITE_P(Table, ScriptNamesTest, testing::Values(
    NameCase{"", false, false, false},
    NameCase{"give", true, true, true},
    NameCase{"a1_b", true, true, true},
    NameCase{"shop.buy-item", true, false, false},
    NameCase{"my-res", true, false, true},
    NameCase{"Upper", true, false, false},
    NameCase{"_x", true, false, false},
    NameCase{"9lives", true, false, true},
    NameCase{".x", false, false, false},
    NameCase{"-x", false, false, false},
    NameCase{"a b", false, false, false},
    NameCase{"a:b", false, false, false},
    NameCase{"caf\xC3\xA9", false, false, false},
    NameCase{std::string(24, 'a'), true, true, true},
    NameCase{std::string(25, 'a'), true, false, true},
    NameCase{std::string(32, 'a'), true, false, true},
    NameCase{std::string(33, 'a'), true, false, false},
    NameCase{std::string(48, 'a'), true, false, false},
    NameCase{std::string(49, 'a'), false, false, false}));

TEST(Permissions, WordsAndBitsMapBothWays) {
    // The order matters: the loop doubles `bit` for each word, from 1 for "log" to 256 for
    // "command".
    const char* words[] = {"log", "timer", "event", "net", "ui", "player", "entity", "hud", "command"};
    uint32_t bit = 1;
    for (const char* word : words) {
        EXPECT_EQ(PermissionFromName(word), bit) << word;
        EXPECT_EQ(PermissionName(bit), word);
        bit <<= 1;
    }
    EXPECT_EQ(PermissionFromName("timers"), std::nullopt);
    EXPECT_EQ(PermissionFromName("Log"), std::nullopt);
    // 3 is log and timer together, and 512 is the first bit past "command"; neither is a single
    // known permission.
    EXPECT_EQ(PermissionName(3), "");
    EXPECT_EQ(PermissionName(512), "");
}

}  // namespace
}  // namespace Vantorel::Scripting
