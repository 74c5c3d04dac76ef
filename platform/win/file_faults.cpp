#include "platform/win/file_faults.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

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

}  // namespace

void SetFileChangeHook(FileChangeHook hook) {
    HookState& state = State();
    std::lock_guard lock(state.mutex);
    state.hook = hook ? std::make_shared<const FileChangeHook>(std::move(hook)) : nullptr;
    state.set = state.hook != nullptr;
}

DWORD AskFileChange(FileChange change, std::string_view path) {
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
