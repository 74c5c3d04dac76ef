/*
 * Keeps the shown boxes and the scripted answer in one process-wide state behind a mutex.
 * Recording and printing happen under the same lock, so boxes from several threads appear in one
 * order in both places.
 */
#include "platform/win/message_box.h"

#include <cstdio>
#include <mutex>

namespace Win {
namespace {

struct MessageBoxState {
    std::mutex mutex;
    std::vector<MessageBoxRecord> shown;
    int answer = IDOK;
};

MessageBoxState& State() {
    static MessageBoxState state;
    return state;
}

}  // namespace

int MessageBox(const void*, std::string_view text, std::string_view caption, uint32_t flags) {
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.shown.push_back({std::string(caption), std::string(text), flags});
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "[message box] %.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    return state.answer;
}

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    return state.shown;
}

void SetMessageBoxAnswer(int answer) {
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.answer = answer;
}

}  // namespace Win
