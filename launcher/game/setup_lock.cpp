/*
 * Makes a machine-wide lock from one file opened with share mode 0, so that a second open fails
 * for as long as the first handle lives. Acquiring creates the folder, then repeats open, deadline
 * check and pause; the object it returns owns the handle and closes it when destroyed. The file
 * stays on disk, as the open handle and not the file's existence marks the lock as held.
 */
#include "launcher/game/setup_lock.h"

#include <utility>

#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/app/product.h"
#include "launcher/app/system_error.h"
#include "launcher/game/installer_log.h"
#include "platform/win/clock.h"

namespace installer {
namespace {

constexpr std::uint32_t kLockRetryPauseMs = 250;
constexpr std::int64_t kLockNsPerMs = 1'000'000;

}  // namespace

std::string setup_lock_path() {
    return util::path_join(util::path_join(util::program_data_dir(), app::kProductName), "setup.lock");
}

util::Result<SetupLock> SetupLock::acquire(std::uint32_t wait_ms) {
    const std::string path = setup_lock_path();
    if (util::Status created = util::create_folder_tree(util::parent_dir(path)); !created) {
        return util::Failure{created.error()};
    }
    const std::int64_t start = Win::SteadyClockNs();
    for (bool noted = false;; noted = true) {
        Win::HANDLE file = Win::CreateFile(path, Win::GENERIC_READ, 0, Win::OPEN_ALWAYS);
        if (file != Win::INVALID_HANDLE_VALUE) {
            return SetupLock(file);
        }
        Win::DWORD error = Win::GetLastError();
        // Only a sharing violation means that somebody holds the lock; another error, such as
        // denied access, is returned at once instead of being waited out.
        if (error != Win::ERROR_SHARING_VIOLATION) {
            return util::Failure{util::system_error_text(error)};
        }
        // The deadline is checked after an attempt, so a wait of 0 still tries once. The product
        // needs 64 bits: 60000 ms are 60,000,000,000 ns.
        if (Win::SteadyClockNs() - start >= std::int64_t(wait_ms) * kLockNsPerMs) {
            return util::Failure{std::string(kAnotherSetupRuns)};
        }
        if (!noted) {
            log(std::string(kAnotherSetupRuns) + ", waiting for it to end");
        }
        Win::Sleep(kLockRetryPauseMs);
    }
}

// The source gives up its handle, so the lock is closed once, by the last owner.
SetupLock::SetupLock(SetupLock&& other) noexcept
    : file_(std::exchange(other.file_, Win::INVALID_HANDLE_VALUE)) {}

SetupLock::~SetupLock() {
    if (file_ != Win::INVALID_HANDLE_VALUE) {
        Win::CloseHandle(file_);
    }
}

}  // namespace installer
