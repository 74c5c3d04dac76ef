/*
 * Formats log lines and writes them to two places under one lock, so that lines from different
 * threads do not mix.
 */
#include "tools/gamehost/loader_log.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/win/clock.h"

namespace GameHost {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
};

// Built on first use, which the language makes thread-safe, so logging needs no set-up call.
LogState& State() {
    static LogState state;
    return state;
}

std::string TimeStamp() {
    Win::SYSTEMTIME now = Win::GetLocalTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return stamp;
}

}  // namespace

void OpenLoaderLog(const std::filesystem::path& file) {
    std::error_code ignored;
    // A failure here is not reported; if the file then cannot be opened, lines still go to
    // standard output.
    std::filesystem::create_directories(file.parent_path(), ignored);
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.file.open(file, std::ios::binary | std::ios::trunc);
}

void WriteLog(std::string_view source, std::string_view level, std::string_view text) {
    std::string line = "[" + TimeStamp() + "] [" + std::string(source) + "] [" + std::string(level) + "] " +
                       std::string(text) + "\n";
    LogState& state = State();
    // Held over both writes, so the two outputs get their lines in the same order.
    std::lock_guard lock(state.mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (state.file.is_open()) state.file << line << std::flush;
}

void Report(const char* source, const char* format, ...) {
    // Longer text is cut to 2047 characters plus the terminator.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    WriteLog(source, "info", text);
}

}  // namespace GameHost
