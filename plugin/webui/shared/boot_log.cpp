/*
 * Appends time-stamped lines to a log whose folder comes from the module's path or, in non-release
 * builds, a test override. The file is opened and closed per line, under one mutex.
 */
#include "plugin/webui/shared/boot_log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "plugin/core/base/options.h"

namespace WebUI {
namespace {

std::mutex bootLogMutex;
std::string testFolder;

std::string LocalTimeStamp() {
    Win::SYSTEMTIME now = Win::GetLocalTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return stamp;
}

}  // namespace

std::string PluginFolder() {
#ifndef VANTOREL_RELEASE
    if (!testFolder.empty()) return testFolder;
#endif
    std::string folder = Vantorel::PluginDirectory();
    // Callers add their own backslash before a file name.
    if (!folder.empty()) folder.pop_back();  // the separator it ends with
    return folder;
}

#ifndef VANTOREL_RELEASE
void SetPluginFolderForTesting(std::string folder) { testFolder = std::move(folder); }
#endif

void BootLog(std::string_view text) {
    std::optional<std::filesystem::path> file = Win::ToHostPath(PluginFolder() + "\\boot.log");
    if (!file) return;
    std::lock_guard lock(bootLogMutex);
    std::ofstream out(*file, std::ios::binary | std::ios::app);
    // The stamp is taken while the lock is held, so stamps are read in the order the lines are
    // appended.
    out << LocalTimeStamp() << text << '\n';
}

}  // namespace WebUI
