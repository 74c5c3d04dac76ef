#pragma once
// Threads as Windows gives them: their identity, a 32-bit id that is never 0 and that no other live
// thread of the process shares, and a thread started with a stack of a chosen size.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Win {

uint32_t GetCurrentThreadId();

// CreateThread with its stack size, followed by a wait for the thread to end: runs `body` on a
// new thread with a stack of `stackBytes` and returns once it has ended; false, without running
// it, when the thread cannot be started.
bool RunThreadWithStack(std::size_t stackBytes, const std::function<void()>& body);

}  // namespace Win
