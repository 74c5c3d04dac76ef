// Machines that share a syntax cache: one loading the very same files as an earlier one runs the
// same program on its own, other texts under the same paths get their own, and a load that left
// files out is found and reported again in full.
#include "platform/scriptvm/script_test_fixture.h"

namespace ScriptVM {
namespace {

class SyntaxCacheTest : public Testing::ScriptMachineTest {
protected:
    void SetUp() override { syntaxCache_ = std::make_shared<SyntaxCache>(); }
};

std::string Counter(int step) {
    return "class Counter {\n  let value: Int32;\n  func Add() -> Int32 { this.value += " + std::to_string(step) +
           "; return this.value; }\n}\n"
           "func Twice() -> Int32 { let c = new Counter(); c.Add(); return c.Add(); }\n";
}

const char* kWrapper = "@wrapMethod(Counter)\nfunc Add() -> Int32 { return wrappedMethod() * 10; }\n";

TEST_F(SyntaxCacheTest, EachMachineRunsTheProgramOfItsOwnTexts) {
    struct Case {
        std::string counter;
        bool wrapped;
        int32_t twice;
    };
    const Case cases[] = {
        {Counter(1), false, 2}, {Counter(1), false, 2}, {Counter(3), false, 6},
        {Counter(1), true, 20},  {Counter(1), true, 20}, {Counter(1), false, 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        std::vector<SourceFile> files = {{"r6/scripts/counter.reds", cases[i].counter, false}};
        if (cases[i].wrapped) files.push_back({"r6/scripts/wrapper.reds", kWrapper, false});
        LoadReport report = Load(files);
        ASSERT_EQ(report.leftOut, 0u) << Errors();
        EXPECT_EQ(report.loaded, files.size());
        EXPECT_EQ(Call<int32_t>("Twice"), cases[i].twice);
    }
}

TEST_F(SyntaxCacheTest, ALoadThatLeftFilesOutIsReportedAgainInFull) {
    std::vector<SourceFile> files = {{"r6/scripts/good.reds", Counter(1), false},
                                     {"r6/scripts/bad.reds", "func Bad() -> Int32 { return Missing(); }\n", false}};
    LoadReport first = Load(files);
    std::vector<std::string> firstErrors = errors_;
    LoadReport second = Load(files);
    ASSERT_EQ(first.leftOutFiles, (std::vector<std::string>{"r6/scripts/bad.reds"})) << Errors();
    EXPECT_EQ(second.leftOutFiles, first.leftOutFiles);
    ASSERT_EQ(second.problems.size(), first.problems.size());
    EXPECT_EQ(second.problems[0].text, "unknown function Missing");
    EXPECT_EQ(errors_, firstErrors);
    EXPECT_EQ(Call<int32_t>("Twice"), 2);
}

}  // namespace
}  // namespace ScriptVM
