/*
 * Writes a stamped message to the log in the data folder under one lock, which covers the size
 * check, the rename and the append. When the append reports an error, the message goes to a second
 * log in the temporary folder. The result of that second append is ignored, so the caller learns
 * of no failure.
 */
#include "launcher/game/launcher_log.h"

#include <mutex>
#include <string>

#include "launcher/app/clock.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"
#include "platform/win/files.h"

namespace game {
namespace {

// One writer at a time, so that two threads cannot both rotate the log and push a fresh line
// into the old file.
std::mutex& log_mutex() {
    // Made on the first call, so a caller that logs during static initialisation still finds a
    // ready mutex.
    static std::mutex mutex;
    return mutex;
}

void rotate_when_full(const std::string& log_path) {
    Win::WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!Win::GetFileAttributesEx(log_path, &attributes)) {
        return;
    }
    // The shift binds tighter than the bitwise or: high 1 and low 5 give 4294967301.
    std::uint64_t size = std::uint64_t(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow;
    // A log of exactly 2097152 bytes still takes one more line and is moved by the call after
    // that.
    if (size > kLauncherLogLimitBytes) {
        Win::MoveFileEx(log_path, log_path + ".old", Win::MOVEFILE_REPLACE_EXISTING);
    }
}

}  // namespace

void launcher_log(std::string_view message) {
    std::string line = util::timestamp() + " " + std::string(message) + "\n";
    std::string log_path = util::path_join(util::data_dir(), "launcher.log");
    std::lock_guard lock(log_mutex());
    rotate_when_full(log_path);
    Win::DWORD error = util::append_to_file(log_path, line);
    if (error == Win::ERROR_SUCCESS) {
        return;
    }
    std::string fallback = util::timestamp() + " " + std::string(message) + " [" +
                           util::error_kind_name(error) + "]\n";
    util::append_to_file(util::path_join(util::temp_dir(), "vantorel-launcher.log"), fallback);
}

}  // namespace game
