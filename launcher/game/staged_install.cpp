/*
 * Carries out the file moves of an install in steps that can be undone or finished later. All the
 * names come from one layout derived from the install folder, so an interrupted run's leftovers
 * can be found again by path alone. Recovery clears those leftovers, the swap exchanges the bundle
 * folder with two renames, and the program is replaced by a single rename. Failures return the
 * system's reason to the caller.
 */
#include "launcher/game/staged_install.h"

#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"
#include "launcher/game/install_error.h"
#include "launcher/game/setup_lock.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"

namespace installer {
namespace {

constexpr std::string_view kStagedSuffix = ".vantorel-new";
constexpr std::string_view kSetAsideSuffix = ".vantorel-old";
constexpr std::uint32_t kRetryPauseMs = 250;
constexpr std::int64_t kRetryForNs = 8'000'000'000;

}  // namespace

// Staged and set-aside names sit next to their targets, so each move is a rename within one
// folder: D\resources\mod.vantorel-new becomes D\resources\mod. The later members are built from
// program and bundle, so those must stay declared before them.
InstallLayout::InstallLayout(std::string_view install_folder)
    : folder(install_folder),
      program(util::path_join(install_folder, kProgramFileName)),
      staged_program(program + std::string(kStagedSuffix)),
      bundle(util::path_join(install_folder, "resources\\mod")),
      staged_bundle(bundle + std::string(kStagedSuffix)),
      set_aside(bundle + std::string(kSetAsideSuffix)) {}

util::Status recover_interrupted_install(const InstallLayout& layout) {
    // This must run before the removals below, which would otherwise delete the only whole bundle.
    // When both folders exist, the swap had finished and the one set aside is outdated.
    if (!util::path_exists(layout.bundle) && util::path_exists(layout.set_aside)) {
        if (util::Status back = util::rename_path(layout.set_aside, layout.bundle); !back) return back;
    }
    for (const std::string* unfinished : {&layout.set_aside, &layout.staged_bundle, &layout.staged_program}) {
        if (util::Status removed = util::remove_path(*unfinished); !removed) return removed;
    }
    return {};
}

bool put_back_set_aside_bundle(const InstallLayout& layout) {
    if (util::path_exists(layout.bundle) || !util::path_exists(layout.set_aside)) return false;
    // A wait of 0 tries once, so the launcher's start is not held up by a running setup. The lock
    // lives until the function returns and thus covers the rename.
    util::Result<SetupLock> no_setup_runs = SetupLock::acquire(0);
    return no_setup_runs && util::rename_path(layout.set_aside, layout.bundle).ok();
}

util::Status swap_in_bundle(const InstallLayout& layout) {
    bool had_bundle = util::path_exists(layout.bundle);
    if (had_bundle) {
        if (util::Status aside = util::rename_path(layout.bundle, layout.set_aside); !aside) return aside;
    }
    if (util::Status in = util::rename_path(layout.staged_bundle, layout.bundle); !in) {
        // The old bundle goes back into place, but the caller still gets the error of the failed
        // swap.
        if (had_bundle) (void)util::rename_path(layout.set_aside, layout.bundle);
        return in;
    }
    // What is left of the old bundle is removed by the next install at the latest.
    (void)util::remove_path(layout.set_aside);
    return {};
}

util::Status replace_program(const InstallLayout& layout) {
    std::int64_t start = Win::SteadyClockNs();
    while (!Win::MoveFileEx(layout.staged_program, layout.program, Win::MOVEFILE_REPLACE_EXISTING)) {
        // Taken before the path check below, whose own system calls could overwrite the last
        // error.
        util::Failure failure = util::last_system_error();
        // Without a program in place no running copy can be blocking the rename, so a first
        // install fails at once instead of retrying.
        bool may_be_held = util::path_exists(layout.program) && Win::SteadyClockNs() - start < kRetryForNs;
        if (!may_be_held) return failure;
        Win::Sleep(kRetryPauseMs);
    }
    return {};
}

}  // namespace installer
