#pragma once
// One worker at a time changes a game folder: the launch's preparation, the clean-up after a
// session, the periodic check and the uninstaller, whether they run on threads of one launcher
// or in two launchers. The lock is a file in the launcher's data folder held open without
// sharing; the system releases it when its holder ends, even by a crash.
#include <chrono>
#include <string>
#include <string_view>

#include "launcher/app/result.h"
#include "platform/win/files.h"

namespace game {

// How long the game folder's operations wait for another one on the same folder.
inline constexpr std::chrono::milliseconds kGameFolderLockWait{120000};

class GameFolderLock {
public:
    // Waits until no other holder has the game folder or `wait` has passed. A thread that holds
    // the folder's lock already gets it again at once, so an operation that takes the lock may
    // call another that takes it too; the lock belongs to the thread.
    static util::Result<GameFolderLock> acquire(std::string_view game,
                                                std::chrono::milliseconds wait = kGameFolderLockWait);

    GameFolderLock(GameFolderLock&& other) noexcept;
    GameFolderLock& operator=(GameFolderLock&&) = delete;
    GameFolderLock(const GameFolderLock&) = delete;
    ~GameFolderLock();

private:
    GameFolderLock(std::string key, Win::HANDLE file) : key_(std::move(key)), file_(file) {}

    std::string key_;
    Win::HANDLE file_;  // INVALID_HANDLE_VALUE once moved from
};

// <data dir>\locks\<SHA-1 of the game folder's absolute, lower-cased text>.lock
std::string game_folder_lock_path(std::string_view game);

}  // namespace game
