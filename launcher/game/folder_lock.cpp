/*
 * Gives out a game folder's lock in two layers: a per-thread count lets the holder in again, and a
 * file opened without sharing keeps out other threads and processes. acquire() looks at the count
 * first and opens the file only when this thread has no entry; the destructor undoes both.
 */
#include "launcher/game/folder_lock.h"

#include <map>
#include <thread>
#include <utility>

#include "launcher/app/ascii.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"
#include "launcher/game/content.h"

namespace game {
namespace {

constexpr std::chrono::milliseconds kRetryPause{25};

// Different spellings of one folder must meet in one key, for the count as well as for the file's
// name.
std::string lock_key(std::string_view game) { return util::ascii_lowercase(util::absolute_path(game)); }

// How many times this thread holds each folder's lock; the file is opened by the first.
std::map<std::string, int>& held_by_this_thread() {
    // Being the thread's own, the map needs no mutex, but a lock must also be destroyed on the
    // thread that took it.
    thread_local std::map<std::string, int> held;
    return held;
}

util::Result<Win::HANDLE> open_lock_file(const std::string& path, std::chrono::steady_clock::time_point deadline) {
    if (util::Status created = util::create_folder_tree(util::parent_dir(path)); !created) {
        return util::Failure{created.error()};
    }
    for (;;) {
        Win::HANDLE file = Win::CreateFile(path, Win::GENERIC_READ | Win::GENERIC_WRITE, 0, Win::OPEN_ALWAYS);
        if (file != Win::INVALID_HANDLE_VALUE) {
            return file;
        }
        Win::DWORD error = Win::GetLastError();
        // Only a sharing violation means another holder; other errors would not pass by waiting.
        if (error != Win::ERROR_SHARING_VIOLATION) {
            return util::Failure{util::system_error_text(error)};
        }
        // Checked after the attempt, so a wait of 0 still tries once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return util::Failure{"the game folder is busy with another launch or clean-up"};
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

}  // namespace

std::string game_folder_lock_path(std::string_view game) {
    return util::path_join(util::data_dir(), "locks\\" + projection::sha1_hex(lock_key(game)) + ".lock");
}

util::Result<GameFolderLock> GameFolderLock::acquire(std::string_view game, std::chrono::milliseconds wait) {
    std::string key = lock_key(game);
    auto& held = held_by_this_thread();
    if (auto found = held.find(key); found != held.end()) {
        ++found->second;
        // A nested lock carries no file: the outermost one owns it and must outlive the nested
        // ones.
        return GameFolderLock(key, Win::INVALID_HANDLE_VALUE);
    }
    util::Result<Win::HANDLE> file = open_lock_file(game_folder_lock_path(game), std::chrono::steady_clock::now() + wait);
    if (!file) {
        return util::Failure{file.error()};
    }
    // Counted only once the file is open, so a failed attempt leaves no entry.
    held[key] = 1;
    return GameFolderLock(key, file.value());
}

// The emptied key tells the other's destructor to leave the count alone.
GameFolderLock::GameFolderLock(GameFolderLock&& other) noexcept
    : key_(std::exchange(other.key_, {})), file_(std::exchange(other.file_, Win::INVALID_HANDLE_VALUE)) {}

GameFolderLock::~GameFolderLock() {
    if (key_.empty()) {
        return;  // moved from
    }
    auto& held = held_by_this_thread();
    auto found = held.find(key_);
    if (found != held.end() && --found->second == 0) {
        held.erase(found);
    }
    if (file_ != Win::INVALID_HANDLE_VALUE) {
        Win::CloseHandle(file_);
    }
}

}  // namespace game
