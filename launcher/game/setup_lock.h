#pragma once
// One setup at a time on the machine. An install or an uninstall holds this lock for its whole
// work, so that a second setup (a double click, or the update's setup beside the wizard) never
// changes the install folder under the first one. The lock is a file in the data folder that all
// users share, held open without sharing (and for reading only, which every user may); the
// system releases it when its holder ends, also by a crash.
#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/app/result.h"
#include "platform/win/files.h"

namespace installer {

inline constexpr std::uint32_t kSetupLockWaitMs = 60000;
inline constexpr std::string_view kAnotherSetupRuns = "another setup is running";

class SetupLock {
public:
    // While another setup holds the lock, notes in the installer log that this one waits and
    // tries again every 250 ms of the machine's steady clock; "another setup is running" when it
    // is still held after `wait_ms`, the system's error when the lock cannot be made.
    static util::Result<SetupLock> acquire(std::uint32_t wait_ms = kSetupLockWaitMs);

    SetupLock(SetupLock&& other) noexcept;
    SetupLock& operator=(SetupLock&&) = delete;
    SetupLock(const SetupLock&) = delete;
    ~SetupLock();

private:
    explicit SetupLock(Win::HANDLE file) : file_(file) {}

    Win::HANDLE file_;  // INVALID_HANDLE_VALUE once moved from
};

// <ProgramData>\Vantorel Vovezazid ER\setup.lock
std::string setup_lock_path();

}  // namespace installer
