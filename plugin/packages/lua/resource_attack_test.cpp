// The known ways to hold the game thread or exhaust the process, each stopped by its limit,
// leaving the resource usable (the next script still runs) or cleanly stopped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/packages/lua/resource_fixture.h"

namespace Vantorel::Scripting {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using Testing::ResourceFixture;

constexpr const char* kTimeLimitReport = "a call is stopped: the time limit of one call is exceeded \\(1 of 10\\)";

struct Attack {
    const char* name;
    const char* script;
    const char* outcome;  // a regular expression the first report contains
};

class ResourceAttackTest : public ResourceFixture, public testing::WithParamInterface<Attack> {};

TEST_P(ResourceAttackTest, IsStoppedByItsLimit) {
    useRealClock = true;
    limits.instructionsPerCall = 1e15;  // only the time limit and memory stand in the way
    const double started = SteadyClockMs();
    auto resource = Start({GetParam().script, "print('still usable')"});
    const double elapsed = SteadyClockMs() - started;
    ASSERT_EQ(host.lines.size(), 2u) << host.AllText();
    EXPECT_THAT(host.lines[0].text, ContainsRegex(GetParam().outcome));
    EXPECT_EQ(host.lines[1].text, "still usable");
    EXPECT_FALSE(resource->Stopped());
    EXPECT_LT(elapsed, 100 + 5000);  // generous: sanitizers on a loaded two-core machine
}

INSTANTIATE_TEST_SUITE_P(Table, ResourceAttackTest, testing::Values(
    Attack{"backtracking pattern", "string.find(string.rep('a', 200000), string.rep('a-', 40) .. 'b')",
           kTimeLimitReport},
    Attack{"backtracking in a protected loop",
           "local s = string.rep('a', 20000) while true do pcall(string.match, s, string.rep('a*', 20) .. 'b') end",
           kTimeLimitReport},
    Attack{"huge string.rep", "string.rep('x', 2^30)", "not enough memory"},
    Attack{"repeated large string.rep", "while true do local s = string.rep('x', 8 * 1024 * 1024) end",
           kTimeLimitReport},
    // Whichever comes first on this machine: the stack, the memory or the time.
    Attack{"deep recursion", "local function f() return 1 + f() end f()",
           "stack overflow|not enough memory|time limit of one call"},
    Attack{"coroutine bomb", "local all = {} while true do all[#all + 1] = coroutine.create(print) end",
           "not enough memory|time limit of one call"},
    Attack{"nested coroutine bomb",
           "local function bomb() coroutine.resume(coroutine.create(bomb)) error('unreached') end bomb()",
           "unreached"},
    Attack{"repeated huge load", "local chunk = string.rep('x = 1\\n', 150000) while true do load(chunk) end",
           kTimeLimitReport},
    Attack{"sort of a huge table",
           "local t = {} for i = 1, 1000000 do t[i] = (i * 7919) % 1000003 end table.sort(t)", kTimeLimitReport},
    Attack{"sort with a slow comparison",
           "local t = {} for i = 1, 1000 do t[i] = i end"
           " table.sort(t, function(a, b) for i = 1, 1000 do end return a > b end)"
           " table.sort(t, function(a, b) for i = 1, 100000 do end return a > b end)",
           kTimeLimitReport}),
    [](const testing::TestParamInfo<Attack>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST_F(ResourceFixture, AHostileComparatorCannotBreakTheTable) {
    auto resource = Start({
        "local t = {} for i = 1, 500 do t[i] = i end"
        " print(pcall(table.sort, t, function(a, b) t[math.random(1, 500)] = nil return true end))"
        " local u = {3, 1, 2} print(pcall(table.sort, u, function() error('refused') end))",
    });
    ASSERT_EQ(host.lines.size(), 2u) << host.AllText();
    EXPECT_THAT(host.lines[1].text, HasSubstr("refused"));
}

}  // namespace
}  // namespace Vantorel::Scripting
