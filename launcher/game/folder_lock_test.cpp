/*
 * Exercises the folder lock from its own thread, from other threads and from a forked process.
 * Short waits show that a lock is refused, and 60 s waits leave ample time where it must be
 * granted.
 */
#include "launcher/game/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "launcher/app/ascii.h"
#include "launcher/testing/sandbox.h"

namespace game {
namespace {

using namespace std::chrono_literals;
using testing_support::Sandbox;

class GameFolderLockTest : public testing::Test {
protected:
    Sandbox sandbox;
    std::string game() const { return sandbox.root_text() + "\\Games\\Cyberpunk 2077"; }
};

TEST_F(GameFolderLockTest, TheHoldingThreadMayTakeItAgain) {
    util::Result<GameFolderLock> outer = GameFolderLock::acquire(game(), 0ms);
    ASSERT_TRUE(outer);
    // The upper-case spelling names the same folder. With no wait allowed, this succeeds only
    // through the thread's own count, as the file is still held open.
    util::Result<GameFolderLock> inner = GameFolderLock::acquire(util::ascii_uppercase(game()), 0ms);
    EXPECT_TRUE(inner);
}

TEST_F(GameFolderLockTest, AnotherThreadWaitsForTheSameFolderButNotForAnother) {
    // Optional, so that the lock can be let go in the middle of the test.
    std::optional<util::Result<GameFolderLock>> held;
    held.emplace(GameFolderLock::acquire(game(), 0ms));
    ASSERT_TRUE(*held);

    auto try_from_other_thread = [](std::string folder, std::chrono::milliseconds wait) {
        // Just the outcome leaves the thread; a lock that was granted is released there at once.
        return std::async(std::launch::async, [=] { return GameFolderLock::acquire(folder, wait).ok(); }).get();
    };
    EXPECT_FALSE(try_from_other_thread(game() + "\\", 100ms));
    EXPECT_FALSE(try_from_other_thread(util::ascii_uppercase(game()), 100ms));
    EXPECT_TRUE(try_from_other_thread(sandbox.root_text() + "\\Games\\Other", 0ms));

    std::atomic<bool> acquired{false};
    std::thread waiter([&] { acquired = GameFolderLock::acquire(game(), 60s).ok(); });
    // The waiter may try before or after this release; either way it must get the lock.
    held.reset();
    waiter.join();
    EXPECT_TRUE(acquired);
}

TEST_F(GameFolderLockTest, AnotherProcessIsKeptOutUntilTheHolderDiesEvenByAKill) {
    int to_parent[2];
    ASSERT_EQ(pipe(to_parent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        util::Result<GameFolderLock> lock = GameFolderLock::acquire(game(), 0ms);
        // The child reports its result through the pipe, so a failure shows in the parent, which
        // also learns when the lock is held.
        char held = lock ? 'y' : 'n';
        (void)!write(to_parent[1], &held, 1);
        // Holds the lock until the kill, which runs no destructor: the release is the system's
        // doing.
        pause();
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(to_parent[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    EXPECT_FALSE(GameFolderLock::acquire(game(), 100ms));

    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(GameFolderLock::acquire(game(), 60s));
    close(to_parent[0]);
    close(to_parent[1]);
}

TEST_F(GameFolderLockTest, WaitingTooLongIsAClearError) {
    util::Result<GameFolderLock> held = GameFolderLock::acquire(game(), 0ms);
    ASSERT_TRUE(held);
    // Asked from another thread, because this one would simply be let in again.
    std::string error = std::async(std::launch::async, [&] {
                            return GameFolderLock::acquire(game(), 0ms).error();
                        }).get();
    EXPECT_EQ(error, "the game folder is busy with another launch or clean-up");
}

}  // namespace
}  // namespace game
