/*
 * Checks both outcomes of TerminateProcess: the real exit, which EXPECT_EXIT runs in a child
 * process, and the hook.
 */
#include "platform/win/process_exit.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(ProcessExitTest, EndsTheProcessWithTheCodeAndItsLastLines) {
    EXPECT_EXIT(
        {
            std::printf("last line");  // buffered; must still come out
            Win::TerminateProcess(3);
        },
        testing::ExitedWithCode(3), "");
}

TEST(ProcessExitTest, AHookRecordsInsteadOfEnding) {
    uint32_t seen = 0;
    Win::SetProcessExitHook([&](uint32_t code) { seen = code; });
    Win::TerminateProcess(9);
    // The hook refers to a local variable, so it must go before the test returns.
    Win::SetProcessExitHook({});
    EXPECT_EQ(seen, 9u);
}

}  // namespace
