/*
 * Checks that the thread id is the kernel's, stays the same on a second call, differs between
 * threads and is renewed after a fork.
 */
#include "platform/win/threads.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

TEST(ThreadIdTest, IsTheKernelsIdOfTheCallingThread) {
    uint32_t own = Win::GetCurrentThreadId();
    EXPECT_NE(own, 0u);
    EXPECT_EQ(own, static_cast<uint32_t>(gettid()));
    EXPECT_EQ(Win::GetCurrentThreadId(), own);
    uint32_t other = 0;
    std::thread([&other] { other = Win::GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, own);
}

// A forked child's thread is another thread: it must not answer its parent's id.
TEST(ThreadIdTest, AForkedChildHasItsOwnId) {
    // This call must come before the fork: it fills the cached id that the child inherits and has
    // to forget.
    uint32_t parent = Win::GetCurrentThreadId();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint32_t own = Win::GetCurrentThreadId();
        // The child's only thread has the process id as its thread id, which gives an independent
        // value to compare with. The verdict travels as the exit status.
        _exit(own == static_cast<uint32_t>(getpid()) && own != parent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
