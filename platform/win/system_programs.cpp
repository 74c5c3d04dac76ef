/*
 * Keeps one process-wide table that maps Windows program paths to host files. Lookups and
 * registrations both fold the path first and then scan the table under its mutex, so a path
 * matches with either slash and in any ASCII case. The built-in entries go in on the first use of
 * the table, before the caller takes the mutex.
 */
#include "platform/win/system_programs.h"

#include <array>
#include <mutex>
#include <vector>

#include "platform/win/ascii.h"

namespace Win {
namespace {

struct SystemProgram {
    // Kept in folded form, since the lookups compare it byte for byte with a folded text.
    std::string windowsPath;
    std::filesystem::path hostProgram;
};

// Both sides of a comparison must pass through here: "C:/Windows/net.exe" becomes
// "c:\windows\net.exe". Doubled separators and ".." stay as they are and so do not match.
std::string Folded(std::string_view text) {
    std::string folded;
    for (char c : text) {
        folded += c == '/' ? '\\' : AsciiLower(c);
    }
    return folded;
}

struct ProgramTable {
    std::mutex mutex;
    std::vector<SystemProgram> programs;
};

// The stand-ins built with this machine, by their Windows path and their file in the build's
// program folder. Each joins this list with the product feature that first starts the program.
struct BuiltIn {
    const char* windowsPath;
    const char* hostFile;
};
constexpr std::array<BuiltIn, 4> kBuiltIn{{
    {"C:\\windows\\System32\\PING.EXE", "win_ping"},
    {"C:\\windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", "win_powershell"},
    {"C:\\windows\\System32\\net.exe", "win_net"},
    {"C:\\windows\\System32\\wscript.exe", "win_wscript"},
}};

ProgramTable& Table() {
    static ProgramTable table;
    static std::once_flag filled;
    std::call_once(filled, [] {
        for (const BuiltIn& entry : kBuiltIn) {
            table.programs.push_back(
                {Folded(entry.windowsPath), std::filesystem::path(VANTOREL_BIN_DIR) / entry.hostFile});
        }
    });
    return table;
}

}  // namespace

std::optional<std::filesystem::path> FindSystemProgram(std::string_view windowsPath) {
    std::string wanted = Folded(windowsPath);
    ProgramTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const SystemProgram& program : table.programs) {
        if (program.windowsPath == wanted) {
            // Returned as a copy, so the result stays valid after the mutex is released and the
            // entry is replaced.
            return program.hostProgram;
        }
    }
    return std::nullopt;
}

void RegisterSystemProgram(std::string windowsPath, std::filesystem::path hostProgram) {
    std::string folded = Folded(windowsPath);
    ProgramTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (SystemProgram& program : table.programs) {
        if (program.windowsPath == folded) {
            program.hostProgram = std::move(hostProgram);
            return;
        }
    }
    table.programs.push_back({std::move(folded), std::move(hostProgram)});
}

}  // namespace Win
