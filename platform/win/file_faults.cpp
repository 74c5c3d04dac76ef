#include "platform/win/file_faults.h"

#include <signal.h>

#include <atomic>
#include <charconv>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/win/elevation.h"
#include "platform/win/environment.h"

namespace Win {
namespace {

struct HookState {
    std::mutex mutex;
    std::shared_ptr<const FileChangeHook> hook;
    std::atomic<bool> set{false};
};

HookState& State() {
    static HookState state;
    return state;
}

// The change at which this process dies, from VANTOREL_CRASH_AT_FILE_CHANGE in test mode.
std::optional<unsigned long> CrashPoint() {
    std::optional<std::string> root = GetEnvironmentVariable("VANTOREL_TEST_ROOT");
    std::optional<std::string> named = GetEnvironmentVariable("VANTOREL_CRASH_AT_FILE_CHANGE");
    if (!root || root->empty() || !named) return std::nullopt;
    unsigned long n = 0;
    auto [end, error] = std::from_chars(named->data(), named->data() + named->size(), n);
    if (error != std::errc() || end != named->data() + named->size() || n == 0) return std::nullopt;
    return n;
}

// Killed, not exited: nothing of the process runs any more, as in a power cut or a crash.
void DieAtCrashPoint() {
    static std::atomic<unsigned long> changes{0};
    std::optional<unsigned long> crash_at = CrashPoint();
    if (crash_at && ++changes == *crash_at) raise(SIGKILL);
}

}  // namespace

void SetFileChangeHook(FileChangeHook hook) {
    HookState& state = State();
    std::lock_guard lock(state.mutex);
    state.hook = hook ? std::make_shared<const FileChangeHook>(std::move(hook)) : nullptr;
    state.set = state.hook != nullptr;
}

DWORD AskFileChange(FileChange change, std::string_view path) {
    if (DWORD denied = ProtectedFolderVeto(path)) return denied;
    DieAtCrashPoint();
    HookState& state = State();
    // Without a hook, the common case, no lock is taken.
    if (!state.set) return ERROR_SUCCESS;
    std::shared_ptr<const FileChangeHook> hook;
    {
        std::lock_guard lock(state.mutex);
        hook = state.hook;
    }
    return hook ? (*hook)(change, path) : ERROR_SUCCESS;
}

}  // namespace Win
