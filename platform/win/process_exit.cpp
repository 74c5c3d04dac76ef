/*
 * Ends the process with an exit code, or passes the code to an installed hook, which is kept
 * behind a mutex.
 */
#include "platform/win/process_exit.h"

#include "platform/win/processes.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace Win {
namespace {

struct ExitState {
    std::mutex mutex;
    ProcessExitHook hook;
};

ExitState& State() {
    static ExitState state;
    return state;
}

}  // namespace

void TerminateProcess(uint32_t exitCode) {
    ProcessExitHook hook;
    {
        ExitState& state = State();
        std::lock_guard lock(state.mutex);
        // Calling a copy after unlocking lets the hook itself call SetProcessExitHook without a
        // deadlock.
        hook = state.hook;
    }
    if (hook) {
        hook(exitCode);
        return;
    }
    std::fflush(nullptr);
    // _exit passes on just the low 8 bits, so the whole code goes out first.
    ReportExitCodeToParent(exitCode);
    _exit(static_cast<int>(exitCode));
}

void SetProcessExitHook(ProcessExitHook hook) {
    ExitState& state = State();
    std::lock_guard lock(state.mutex);
    state.hook = std::move(hook);
}

}  // namespace Win
