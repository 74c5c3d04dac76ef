// A function with a result whose body can end without a return does not load: the table walks
// the ways a path can end (or not) through if, switch with its fall-through and break, loops,
// break and continue.
#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

// One table row: the statements of a function body, and whether a function with a result may have
// that body.
struct ReturnCase {
    const char* body;
    bool ends;  // every path ends in a return (or never ends)
};

class ReturnsTest : public Testing::ScriptMachineTest {};

// Each body is loaded as a function of its own. In `switch x { case 1: if x > 0 { break; } return
// 1; default: return 2; }` both clauses end in a return, yet the reachable `break` leaves the
// switch, so the body can complete and must be refused. In `while true { return 1; break; }` the
// walk stops at the return, so the `break` doesn't count and the body is accepted.
TEST_F(ReturnsTest, EveryPathOfAFunctionWithAResultEndsInAReturn) {
    const ReturnCase cases[] = {
        {"return 1;", true},
        {"", false},
        {"x += 1;", false},
        {"if x > 0 { return 1; }", false},
        {"if x > 0 { return 1; } return 2;", true},
        {"if x > 0 { return 1; } else { return 2; }", true},
        {"if x > 0 { x += 1; } else { return 2; }", false},
        {"if x > 0 { return 1; } else if x < 0 { return 2; }", false},
        {"if x > 0 { return 1; } else if x < 0 { return 2; } else { return 3; }", true},
        {"{ { return 1; } }", true},
        {"switch x { case 1: return 1; default: return 2; }", true},
        {"switch x { case 1: return 1; case 2: return 2; }", false},
        {"switch x { case 1: break; default: return 2; }", false},
        {"switch x { case 1: if x > 0 { break; } return 1; default: return 2; }", false},
        {"switch x { case 1: default: return 2; }", true},
        {"switch x { default: x += 1; case 1: return 1; }", true},
        {"switch x { case 1: return 1; default: x += 1; }", false},
        {"while true { if x > 3 { return x; } x += 1; }", true},
        {"while true { if x > 3 { break; } x += 1; }", false},
        {"while true { if x > 3 { continue; } return 1; }", true},
        {"while true { switch x { case 1: break; default: return 2; } }", true},
        {"while true { while x < 3 { break; } }", true},
        {"while true { return 1; break; }", true},
        {"while x < 3 { return 1; }", false},
        {"for i in [1, 2] { return i; }", false},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.body);
        // The header stays on the text's first line and the body goes below it, which the position
        // 1:1 expected further down relies on.
        std::string text = "func Probe(x: Int32) -> Int32 {\n  " + std::string(c.body) + "\n}\n";
        LoadReport report = LoadText(text);
        if (c.ends) {
            EXPECT_EQ(report.leftOut, 0u) << Errors();
            continue;
        }
        EXPECT_EQ(report.leftOut, 1u);
        // This must stop the test: `problems[0]` of an empty list would be undefined behaviour.
        ASSERT_FALSE(report.problems.empty());
        EXPECT_EQ(report.problems[0].text, "Probe returns Int32, but a path through its body ends without a return");
        EXPECT_EQ(report.problems[0].position, (Reds::Position{1, 1}));
    }
}

// `Next` can run past its `if`, which has no else. `Touch` can too, since a constant condition
// changes nothing for an `if`, but it has no result to miss.
TEST_F(ReturnsTest, TheRuleHoldsForMethodsAndWrappersAndSparesFunctionsWithoutResult) {
    const char* text = R"~(class Counter {
  func Next(step: Int32) -> ref<Counter> {
    if step > 0 { return this; }
  }
  func Touch() { if true { return; } }
}
)~";
    LoadReport report = LoadText(text);
    ASSERT_EQ(report.problems.size(), 1u) << Errors();
    EXPECT_EQ(report.problems[0].text, "Counter.Next returns ref<Counter>, but a path through its body ends without a return");
    EXPECT_EQ(report.problems[0].position, (Reds::Position{2, 3}));
}

}  // namespace
}  // namespace ScriptVM
