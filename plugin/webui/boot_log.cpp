/*
 * Appends time-stamped lines to boot.log in the plug-in's folder, opening and closing the file for
 * each line.
 */
#include "plugin/webui/boot_log.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>

#include "platform/win/paths.h"
#include "plugin/core/options.h"

namespace WebUI {
namespace {

std::mutex bootLogMutex;

std::string LocalTimeStamp() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_nsec / 1'000'000));
    return stamp;
}

}  // namespace

std::string PluginFolder() {
    std::string folder = Vantorel::PluginDirectory();
    if (!folder.empty()) folder.pop_back();  // the separator it ends with
    return folder;
}

void BootLog(std::string_view text) {
    std::optional<std::filesystem::path> file = Win::ToHostPath(PluginFolder() + "\\boot.log");
    // A folder without a host path drops the line silently.
    if (!file) return;
    // The stamp is taken under the lock too, so threads writing at once are stamped in the order
    // their lines land.
    std::lock_guard lock(bootLogMutex);
    std::ofstream out(*file, std::ios::binary | std::ios::app);
    out << LocalTimeStamp() << text << '\n';
}

}  // namespace WebUI
