/*
 * Shell calls that ask for an action each become a ShellCall and pass through record(), which
 * appends it to the list and prints its line under one mutex. has_main_window() only answers from
 * a flag that set_main_window() changes, and leaves no entry. calls() and payloads() give copies
 * taken under the same mutex, so a test can inspect them while other threads go on recording.
 */
#include "launcher/app/recording_shell.h"

namespace app {

RecordingShell::RecordingShell(std::FILE* out, ExitHandler on_exit) : out_(out), on_exit_(std::move(on_exit)) {}

void RecordingShell::emit(std::string_view event, const util::Json& payload) {
    std::string name(event);
    record({ShellCall::Kind::Event, name, payload, 0}, "event " + name + " " + payload.dump());
}

void RecordingShell::ensure_tray() { record({ShellCall::Kind::Tray, "", nullptr, 0}, ""); }

bool RecordingShell::has_main_window() {
    std::lock_guard lock(mutex_);
    return main_window_;
}

void RecordingShell::show_main_window() { record({ShellCall::Kind::ShowMainWindow, "", nullptr, 0}, ""); }

void RecordingShell::exit(int code) {
    record({ShellCall::Kind::Exit, "", nullptr, code}, "exit " + std::to_string(code));
    // The handler runs after record() has released the mutex, so it may itself call calls() or
    // payloads(); the mutex is not recursive.
    if (on_exit_) {
        on_exit_(code);
    }
}

void RecordingShell::set_main_window(bool exists) {
    std::lock_guard lock(mutex_);
    main_window_ = exists;
}

std::vector<ShellCall> RecordingShell::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<util::Json> RecordingShell::payloads(std::string_view event) const {
    std::lock_guard lock(mutex_);
    std::vector<util::Json> found;
    for (const ShellCall& call : calls_) {
        if (call.kind == ShellCall::Kind::Event && call.event == event) {
            found.push_back(call.payload);
        }
    }
    return found;
}

// Lines are written under the lock, so that they appear in the order of the calls.
void RecordingShell::record(ShellCall call, const std::string& line) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    // Tray and main window calls pass an empty line: they are stored but print nothing.
    if (out_ != nullptr && !line.empty()) {
        std::fprintf(out_, "%s\n", line.c_str());
        std::fflush(out_);
    }
}

}  // namespace app
