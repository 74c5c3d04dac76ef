// Errors: a file that does not load is left out with what depends on it and the rest runs; a
// runtime error ends its entry with the result's default, logged with its position and the
// script call stack, and the caller goes on.
#include <algorithm>

#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

// The position checks depend on this text: Where takes the first match of a needle, so a new
// function placed above the others must not contain one of the searched snippets. Lines count from
// the one that holds "class Box {".
const char* kFailing = R"~(class Box {
  let value: Int32;
  func Describe() -> String { return "box"; }
}

func Divide(a: Int32, b: Int32) -> Int32 {
  return a / b;
}

func ReadNull() -> Int32 {
  let box: ref<Box>;
  return box.value;
}

func CallNull() -> Int32 {
  let box: ref<Box>;
  return StrLen(box.Describe());
}

func OutOfRange() -> Int32 {
  let items = [1, 2, 3];
  return items[3];
}

func Deep(n: Int32) -> Int32 {
  return Deep(n + 1) + 1;
}

func DeepStart() -> Int32 {
  return Deep(0);
}

func Forever() -> Int32 {
  let i = 0;
  while true { i += 1; }
  return i;
}

func Outer() -> Int32 {
  return Middle() + 1;
}

func Middle() -> Int32 {
  return Divide(1, 0) + 1;
}
)~";

// "r6/scripts/test.reds:LINE:COL" of the character `offset` bytes into the first `needle`.
std::string Where(const std::string& needle, size_t offset = 0) {
    std::string text = kFailing;
    size_t at = text.find(needle) + offset;
    size_t line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    size_t column = at - (text.rfind('\n', at) == std::string::npos ? -1 : text.rfind('\n', at));
    return "r6/scripts/test.reds:" + std::to_string(line) + ":" + std::to_string(column);
}

struct RuntimeCase {
    const char* function;
    const char* text;
    std::string where;      // of the failing expression
    const char* innermost;  // the function it stands in
};

class ErrorsTest : public Testing::ScriptMachineTest {};

TEST_F(ErrorsTest, ARuntimeErrorLogsItsPositionAndStackAndTheCallerGoesOn) {
    // The offsets pick the exact character an error is reported at: the member name after "box.",
    // the opening bracket of an index, the operator of a division. DeepStart and Outer fail in a
    // function they call, so their innermost frame is not the function that the test calls.
    const RuntimeCase cases[] = {
        {"ReadNull", "field value on null", Where("box.value", 4), "ReadNull"},
        {"CallNull", "call of Describe on null", Where("box.Describe", 4), "CallNull"},
        {"OutOfRange", "index 3 out of range (size 3)", Where("items[3]", 5), "OutOfRange"},
        {"DeepStart", "call depth over 1000", Where("Deep(n + 1)"), "Deep"},
        {"Outer", "integer division by zero", Where("a / b", 2), "Divide"},
    };
    ASSERT_EQ(LoadText(kFailing).leftOut, 0u) << Errors();
    for (const RuntimeCase& c : cases) {
        errors_.clear();
        // Starts at a value that no case returns, so a 0 afterwards proves that the failed call
        // wrote the default.
        int32_t result = 12345;
        EXPECT_TRUE(CallGlobal(c.function, result)) << c.function << ": the call itself fits";
        EXPECT_EQ(result, 0) << c.function << ": the result's default";
        ASSERT_FALSE(errors_.empty()) << c.function;
        EXPECT_EQ(errors_[0], std::string(c.where) + ": " + c.text) << c.function;
        ASSERT_GE(errors_.size(), 2u) << c.function << ": the stack follows";
        EXPECT_EQ(errors_[1], "    in " + std::string(c.innermost) + " at " + c.where) << c.function;
    }
    errors_.clear();
    EXPECT_EQ(Call<int32_t>("Forever"), 0);
    ASSERT_FALSE(errors_.empty());
    // Cuts the column off but keeps the colon after the line number. The step limit may strike at
    // any node of the loop, so only the line can be foretold.
    std::string loopLine = Where("while true").substr(0, Where("while true").rfind(':') + 1);
    EXPECT_TRUE(errors_[0].starts_with(loopLine)) << errors_[0] << " is on the loop's line";
    EXPECT_TRUE(errors_[0].ends_with(": over 10000 steps in one entry")) << errors_[0];
    // The machine goes on.
    EXPECT_EQ(Call<int32_t>("Divide", 7, 2), 3);
}

TEST_F(ErrorsTest, TheStackNamesEveryScriptFrameInnermostFirst) {
    ASSERT_EQ(LoadText(kFailing).leftOut, 0u) << Errors();
    int32_t result = 1;
    CallGlobal("Outer", result);
    // One message and three frames. Outer frames give the position of the call they are waiting
    // in, not of the failing division.
    ASSERT_EQ(errors_.size(), 4u) << Errors();
    EXPECT_EQ(errors_[1], "    in Divide at " + Where("a / b", 2));
    EXPECT_EQ(errors_[2], "    in Middle at " + Where("Divide(1, 0)"));
    EXPECT_EQ(errors_[3], "    in Outer at " + Where("Middle()"));
}

// The Forever case above reports a limit of 10000, so the fixture's machine runs with a smaller
// one. This pins the value that a plain MachineOptions carries.
TEST_F(ErrorsTest, TheStepLimitIsAHundredMillionByDefault) { EXPECT_EQ(MachineOptions{}.stepLimit, 100'000'000u); }

TEST_F(ErrorsTest, ABrokenFileIsLeftOutWithTheFilesThatNeedItsNamesAndTheRestRuns) {
    // Three ways to fail and one file that loads: a_broken does not parse, b_needs parses but uses
    // a class from a_broken, and c_typed breaks a type rule. Helper itself is well formed, yet it
    // goes with its file.
    LoadReport report = Load({
        {"r6/scripts/a_broken.reds", "class Helper {}\nfunc Broken() -> Int32 {\n  let x: Int32 = ;\n  return 1;\n}\n", false},
        {"r6/scripts/b_needs.reds", "func Needs() -> ref<Helper> { return new Helper(); }\n", false},
        {"r6/scripts/c_typed.reds", "func Typed() -> Int32 {\n  let s: String = 5;\n  return 0;\n}\n", false},
        {"r6/scripts/d_fine.reds", "func Fine() -> Int32 { return 4; }\n", false},
    });
    EXPECT_EQ(report.loaded, 1u);
    EXPECT_EQ(report.leftOut, 3u);
    // The whole list is compared, so the order counts too: messages come file by file, then the
    // left-out lines. b_needs reports Helper twice, once for the return type and once for the new
    // expression.
    EXPECT_EQ(errors_, (std::vector<std::string>{
                           "r6/scripts/a_broken.reds:3:18: expected an expression, found ';'",
                           "r6/scripts/b_needs.reds:1:21: unresolved name Helper (defined in left-out r6/scripts/a_broken.reds)",
                           "r6/scripts/b_needs.reds:1:42: unresolved name Helper (defined in left-out r6/scripts/a_broken.reds)",
                           "r6/scripts/c_typed.reds:2:19: Int32 given where String is wanted",
                           "left out r6/scripts/a_broken.reds",
                           "left out r6/scripts/b_needs.reds",
                           "left out r6/scripts/c_typed.reds",
                       }));
    EXPECT_EQ(Call<int32_t>("Fine"), 4);
    // A call to a function that is not there returns false, unlike a call that fails while
    // running, which returns true with the default.
    int32_t result = 7;
    EXPECT_FALSE(CallGlobal("Needs", result)) << "a left-out function does not exist";
}

TEST_F(ErrorsTest, AGameFilesNativeMustBeRegisteredWithTheSameTypes) {
    const char* declares = R"~(
public static native func NoSuchGlobal(a: Int32) -> Bool;
func UsesIt() -> Bool { return NoSuchGlobal(1); }
)~";
    LoadReport report = Load({{"r6/scripts/natives.reds", declares, false}, {"r6/scripts/other.reds", "func Other() -> Int32 { return 2; }", false}},
                             /*recordMissing=*/false);
    EXPECT_EQ(report.leftOut, 1u);
    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_[0], "r6/scripts/natives.reds:2:1: native NoSuchGlobal is not registered");
    EXPECT_EQ(Call<int32_t>("Other"), 2);
}

}  // namespace
}  // namespace ScriptVM
