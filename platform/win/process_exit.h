#pragma once
// Ending the process at once, as TerminateProcess on the own process does: no destructors and no
// exit handlers run. Standard output and error are flushed first so that a test sees every line.
// A test may install a hook that records the exit code instead; TerminateProcess then returns,
// so callers return right after calling it.
#include <cstdint>
#include <functional>

namespace Win {

using ProcessExitHook = std::function<void(uint32_t exitCode)>;

void TerminateProcess(uint32_t exitCode);

// Replaces the real exit; an empty hook restores it.
void SetProcessExitHook(ProcessExitHook hook);

}  // namespace Win
