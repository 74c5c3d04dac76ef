#include "launcher/app/shell.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <shared_mutex>

namespace app {
namespace {

// Calls hold the lock shared while they use the shell, so that removing it waits for them and
// a detached thread never reaches a shell that is gone.
struct Installed {
    std::shared_mutex mutex;
    Shell* shell = nullptr;
};

// Never destroyed: a shell may end the process from inside a call, while the lock is held.
Installed& installed() {
    static Installed* state = new Installed;
    return *state;
}

std::atomic<bool> quitting_flag{false};
std::atomic<bool> hidden_to_tray_flag{false};

template <class Call>
void with_shell(Call call) {
    Installed& state = installed();
    std::shared_lock lock(state.mutex);
    if (state.shell != nullptr) {
        call(*state.shell);
    }
}

}  // namespace

void install_shell(Shell* shell) {
    Installed& state = installed();
    std::unique_lock lock(state.mutex);
    state.shell = shell;
}

bool has_application() {
    bool exists = false;
    with_shell([&](Shell&) { exists = true; });
    return exists;
}

void emit(std::string_view event, const util::Json& payload) {
    with_shell([&](Shell& shell) { shell.emit(event, payload); });
}

void emit_inst_progress(double fraction, std::string_view text) {
    util::Json fraction_value = std::isfinite(fraction) ? util::Json(fraction) : util::Json(nullptr);
    emit("inst:progress", util::Json::array({fraction_value, std::string(text)}));
}

void inst_progress_callback(double fraction, std::string_view text) { emit_inst_progress(fraction, text); }

void inst_progress_closure(double fraction) { emit_inst_progress(fraction, ""); }

void ensure_tray() {
    with_shell([](Shell& shell) { shell.ensure_tray(); });
}

bool has_main_window() {
    bool exists = false;
    with_shell([&](Shell& shell) { exists = shell.has_main_window(); });
    return exists;
}

void show_main_window() {
    with_shell([](Shell& shell) {
        if (!shell.has_main_window()) {
            return;
        }
        hidden_to_tray_flag = false;
        shell.show_main_window();
    });
}

void exit_application(int code) {
    with_shell([&](Shell& shell) { shell.exit(code); });
}

bool quitting() { return quitting_flag; }

void set_quitting(bool quitting) { quitting_flag = quitting; }

bool hidden_to_tray() { return hidden_to_tray_flag; }

void set_hidden_to_tray(bool hidden) { hidden_to_tray_flag = hidden; }

}  // namespace app
