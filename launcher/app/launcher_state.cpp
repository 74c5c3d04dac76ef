/*
 * Holds three values in function-local statics, created on first use and guarded by one mutex
 * each. Setters move a value in, and readers receive their own copy, so nothing refers to the
 * shared value after the lock is released. The start mode keeps its first value, the installation
 * its latest, and the script goes to whoever takes it first.
 */
#include "launcher/app/launcher_state.h"

namespace app {
namespace {

struct StartModeSlot {
    std::mutex mutex;
    std::optional<std::string> mode;
};

StartModeSlot& start_mode_slot() {
    static StartModeSlot slot;
    return slot;
}

}  // namespace

void set_start_mode(std::string mode) {
    StartModeSlot& slot = start_mode_slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.mode) {
        slot.mode = std::move(mode);
    }
}

std::optional<std::string> start_mode() {
    StartModeSlot& slot = start_mode_slot();
    std::lock_guard lock(slot.mutex);
    return slot.mode;
}

LastInstall& LastInstall::instance() {
    static LastInstall last;
    return last;
}

void LastInstall::store(InstalledLauncher installed) {
    std::lock_guard lock(mutex_);
    installed_ = std::move(installed);
}

std::optional<InstalledLauncher> LastInstall::get() const {
    std::lock_guard lock(mutex_);
    return installed_;
}

PendingUninstallCommand& PendingUninstallCommand::instance() {
    static PendingUninstallCommand pending;
    return pending;
}

void PendingUninstallCommand::store(std::string script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

std::optional<std::string> PendingUninstallCommand::take() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> script = std::move(script_);
    // Moving from an optional leaves it engaged, so without the reset a second take would still
    // return a string.
    script_.reset();
    return script;
}

}  // namespace app
