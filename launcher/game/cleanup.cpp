/*
 * Takes the mod out of a game folder after a session and paces the retries when that fails.
 * restore_game_folder runs the steps under the folder's lock: save the logs, undo the installation
 * from its journal, delete the bundle's saves, and bring back quarantined files once the folder is
 * clean. Failures with logs or saves are logged and do not change its result. The retry functions
 * share one process-wide state behind a mutex; they only record when a retry is due and start
 * nothing themselves.
 */
#include "launcher/game/cleanup.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/app/ascii.h"
#include "launcher/app/clock.h"
#include "launcher/app/config.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"
#include "launcher/game/folder_lock.h"
#include "launcher/game/game_search.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/quarantine.h"
#include "launcher/game/removal.h"

namespace game {
namespace {

constexpr std::uint64_t kFirstRetryBaseMs = 30000;
constexpr std::uint64_t kLongestRetryMs = 600000;
// Bounds the shift however many attempts there are; 30000 << 5 is 960000, already above the
// longest delay, so a larger shift would gain nothing.
constexpr std::uint32_t kLongestShift = 5;

struct RetryState {
    std::mutex mutex;
    CleanupRetry retry;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
RetryState& retry_state() {
    static RetryState state;
    return state;
}

struct CollectedLog {
    std::string path;
    std::string stored_name;
};

// ".log", ".csv" or ".txt" at the end, in any letter case.
bool is_log_name(std::string_view name) {
    std::string lower = util::ascii_lowercase(name);
    return lower.ends_with(".log") || lower.ends_with(".csv") || lower.ends_with(".txt");
}

// Looks at the files directly in each folder, not in subfolders. The stored name carries the
// source folder, so logs of the same name from two folders do not overwrite each other.
std::vector<CollectedLog> collect_logs(std::string_view game) {
    std::vector<CollectedLog> logs;
    for (std::string_view source : {"red4ext\\logs", "red4ext\\plugins\\VantorelMP", "r6\\logs"}) {
        const std::string folder = util::path_join(game, source);
        for (const util::FolderEntry& entry : util::list_dir(folder)) {
            // Folders, and links (which are neither files nor folders here), are passed over.
            if (!entry.is_file || !is_log_name(entry.name)) {
                continue;
            }
            logs.push_back({util::path_join(folder, entry.name), session_log_name(source, entry.name)});
        }
    }
    return logs;
}

// Keeps one session's logs. The old set is deleted only after new logs were found, so a clean-up
// that finds none leaves the previous set in place.
void keep_logs(std::string_view game) {
    std::vector<CollectedLog> logs = collect_logs(game);
    if (logs.empty()) {
        return;
    }
    const std::string kept = util::path_join(util::data_dir(), kSessionLogFolder);
    util::Status emptied = util::remove_path(kept);
    if (emptied) {
        emptied = util::create_folder_tree(kept);
    }
    if (!emptied) {
        launcher_log("session logs not kept: " + emptied.error());
        return;
    }
    for (const CollectedLog& log : logs) {
        const std::string target = util::path_join(kept, log.stored_name);
        (void)util::copy_file_replacing(log.path, target, target + ".part");  // a log that cannot be copied is skipped
    }
    launcher_log("session logs kept: " + std::to_string(logs.size()) + " in " + kept);
}

// Lists files and folders alike. A folder that cannot be searched, for instance because it does
// not exist, gives the system's error and not an empty list.
util::Result<std::vector<std::string>> list_names(const std::string& folder) {
    Win::WIN32_FIND_DATA found;
    Win::HANDLE find = Win::FindFirstFile(folder + "\\*", &found);
    if (find == Win::INVALID_HANDLE_VALUE) {
        return util::last_system_error();
    }
    std::vector<std::string> names;
    do {
        // The search also reports the folder itself and its parent. Passed on, "." would make
        // remove_own_saves delete the player's whole save folder.
        if (found.cFileName != "." && found.cFileName != "..") {
            names.push_back(found.cFileName);
        }
    } while (Win::FindNextFile(find, &found));
    Win::FindClose(find);
    return names;
}

// The names come from the bundle's "saves" folder, so saves with other names are left alone. One
// that cannot be removed is logged and the rest are still tried.
void remove_own_saves(const std::string& source) {
    util::Result<std::vector<std::string>> names = list_names(util::path_join(source, "saves"));
    if (!names) {
        launcher_log("own saves cleanup error " + names.error());
        return;
    }
    const std::string saves = util::game_saves_dir();
    int removed = 0;
    for (const std::string& name : names.value()) {
        const std::string save = util::path_join(saves, name);
        if (!util::path_exists(save)) {
            continue;
        }
        if (util::Status gone = util::remove_path(save); !gone) {
            launcher_log("own save " + name + " not removed: " + gone.error());
            continue;
        }
        ++removed;
    }
    if (removed > 0) {
        launcher_log("own saves removed: " + std::to_string(removed));
    }
}

std::string summary(const projection::UnprojectOutcome& outcome) {
    return "mod removed from the game folder: ok " + std::string(outcome.clean ? "true" : "false") + ", deleted " +
           std::to_string(outcome.deleted) + ", originals returned " + std::to_string(outcome.restored) + ", kept " +
           std::to_string(outcome.kept) + ", left " + std::to_string(outcome.left);
}

}  // namespace

// "red4ext\logs" with "a.log" gives "red4ext_logs_a.log", a plain file name without separators.
std::string session_log_name(std::string_view source_folder, std::string_view file_name) {
    std::string name(source_folder);
    std::replace(name.begin(), name.end(), '\\', '_');
    return name + "_" + std::string(file_name);
}

// False means either that the lock was not obtained and nothing was touched, or that the removal
// did not come out clean.
bool restore_game_folder(const config::Project& project, std::string_view game) {
    // Held until the function returns, so it covers each step below, the quarantine included.
    util::Result<GameFolderLock> lock = GameFolderLock::acquire(game);
    if (!lock) {
        launcher_log("clean-up of " + std::string(game) + " not started: " + lock.error());
        return false;
    }
    // Before the removal, because some of the logs lie in the plug-in's own folder, which the
    // removal may clear.
    keep_logs(game);
    const std::string source = mod_source_dir(project);
    projection::UnprojectOutcome outcome =
        projection::unproject_bundle(util::journal_path(config::project_id(project)), std::string(game), source,
                                     util::game_saves_dir(), [](std::string_view line) { launcher_log(line); });
    if (!outcome.nothing_installed) {
        launcher_log(summary(outcome));
    }
    // Runs even when the removal was not clean, as it depends only on the names in `source`.
    remove_own_saves(source);
    // Quarantined files return only to a folder that is free of the mod; after an incomplete
    // removal they stay where they are, for a later run that ends clean.
    if (outcome.clean) {
        quarantine::restore_all(game, [](std::string_view line) { launcher_log(line); }, source);
    }
    return outcome.clean;
}

// Returns a copy taken under the lock, so the caller reads attempts and due time from the same
// moment.
CleanupRetry cleanup_retry_state() {
    RetryState& state = retry_state();
    std::lock_guard lock(state.mutex);
    return state.retry;
}

void cleanup_retry_reset() {
    RetryState& state = retry_state();
    std::lock_guard lock(state.mutex);
    state.retry = {};
}

// Doubles the delay with each failure up to ten minutes. The count goes up before the shift, so
// attempt 1 waits 30000 << 1 = 60000 ms, attempt 4 waits 480000 ms, and from attempt 5 on 960000
// is cut to 600000 ms.
void cleanup_retry_backoff() {
    RetryState& state = retry_state();
    std::lock_guard lock(state.mutex);
    state.retry.attempts += 1;
    const std::uint64_t delay = std::min(kFirstRetryBaseMs << std::min(state.retry.attempts, kLongestShift), kLongestRetryMs);
    state.retry.next_due_ms = util::now_ms() + delay;
}

}  // namespace game
