// The load report: every problem with its file, position and text, whether it is a name that
// only a left-out file defines (and which file), and the left-out files, each logged once.
#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

class LoadReportTest : public Testing::ScriptMachineTest {};

struct Expected {
    const char* path;
    Reds::Position position;
    const char* text;
    const char* leftOutName;  // "" for a problem of the file's own
    const char* leftOutFile;
};

// Two files fail by themselves, a_base on Missing and d_own on its String. Leaving out a_base then
// takes Shape and the Base module away from b_added and c_user, which fail in the next round. Only
// e_method needs none of these names, so it alone loads.
TEST_F(LoadReportTest, TellsOwnProblemsFromNamesOfLeftOutFiles) {
    LoadReport report = Load({
        {"r6/scripts/a_base.reds", "module Base\npublic class Shape {}\npublic func Area() -> Int32 { return Missing(); }\n", false},
        {"r6/scripts/b_added.reds", "import Base.*\n@addMethod(Shape)\npublic func Sides() -> Int32 { return 4; }\n", false},
        {"r6/scripts/c_user.reds",
         "import Base.*\nfunc Make() -> ref<Shape> { return new Shape(); }\nfunc Count() -> Int32 { return Area(); }\n", false},
        {"r6/scripts/d_own.reds", "func Own() -> Int32 { let s: String = 1; return 0; }\n", false},
        {"r6/scripts/e_method.reds", "func Local(s: ref<IScriptable>) -> Int32 { return 1; }\n", false},
    });
    // The order is by round, and by path inside a round, which is why d_own comes before b_added.
    // Lines and columns count from 1: in d_own the 1 given to the String stands at column 39.
    const Expected expected[] = {
        {"r6/scripts/a_base.reds", {3, 38}, "unknown function Missing", "", ""},
        {"r6/scripts/d_own.reds", {1, 39}, "Int32 given where String is wanted", "", ""},
        {"r6/scripts/b_added.reds", {1, 1}, "unresolved import Base.*", "Base.*", "r6/scripts/a_base.reds"},
        {"r6/scripts/b_added.reds", {2, 12}, "@addMethod(Shape): no class Shape", "Shape", "r6/scripts/a_base.reds"},
        {"r6/scripts/c_user.reds", {1, 1}, "unresolved import Base.*", "Base.*", "r6/scripts/a_base.reds"},
        {"r6/scripts/c_user.reds", {2, 20}, "unresolved name Shape", "Shape", "r6/scripts/a_base.reds"},
        {"r6/scripts/c_user.reds", {2, 40}, "unresolved name Shape", "Shape", "r6/scripts/a_base.reds"},
    };
    // This has to stop the test on a mismatch, because the loop below indexes problems by the
    // positions of expected.
    ASSERT_EQ(report.problems.size(), std::size(expected)) << Errors();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].text);
        const LoadProblem& problem = report.problems[i];
        EXPECT_EQ(problem.path, expected[i].path);
        EXPECT_EQ(problem.position, expected[i].position);
        EXPECT_EQ(problem.text, expected[i].text);
        EXPECT_EQ(problem.leftOutName, expected[i].leftOutName);
        EXPECT_EQ(problem.leftOutFile, expected[i].leftOutFile);
    }
    // Unlike the problems, the left-out files come in load order, so d_own is last although it
    // failed in the first round.
    EXPECT_EQ(report.leftOutFiles, (std::vector<std::string>{"r6/scripts/a_base.reds", "r6/scripts/b_added.reds",
                                                              "r6/scripts/c_user.reds", "r6/scripts/d_own.reds"}));
    EXPECT_EQ(report.loaded, 1u);
    EXPECT_EQ(report.leftOut, 4u);
    size_t logged = 0;
    // Each match adds 1. Problem lines start with the file's path, so they are not counted.
    for (const std::string& line : errors_) logged += line.starts_with("left out ");
    EXPECT_EQ(logged, 4u) << Errors();
    EXPECT_EQ(errors_.back(), "left out r6/scripts/d_own.reds");
}

// While a_adds is still in, e.Weight() resolves and the only problem is Nope. Once a_adds is out,
// b_calls fails on Weight in the second round, and the hint must lead back to a_adds.
TEST_F(LoadReportTest, AMethodThatALeftOutFileAddsIsANameOfThatFile) {
    LoadReport report = Load({
        {"r6/scripts/a_adds.reds", "@addMethod(Entity)\npublic func Weight() -> Int32 { return Nope(); }\n", false},
        {"r6/scripts/b_calls.reds", "func Heavy(e: ref<Entity>) -> Int32 { return e.Weight(); }\n", false},
    });
    ASSERT_EQ(report.problems.size(), 2u) << Errors();
    // No left-out file declares Nope, so this problem belongs to the file itself.
    EXPECT_FALSE(report.problems[0].NeedsLeftOutName());
    EXPECT_EQ(report.problems[1].leftOutName, "Weight");
    EXPECT_EQ(report.problems[1].leftOutFile, "r6/scripts/a_adds.reds");
}

}  // namespace
}  // namespace ScriptVM
