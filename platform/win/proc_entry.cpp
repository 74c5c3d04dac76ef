#include "platform/win/proc_entry.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string_view>

namespace Win {

namespace fs = std::filesystem;

DWORD ProcParentId(const fs::path& procEntry) {
    // The stream's own reads: a failed read of a process that has just ended leaves the stream
    // failed, where reading through its buffer directly would throw.
    std::ifstream stat(procEntry / "stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return 0;
    }
    size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    // After the name: " <state> <ppid> ..."
    char state = 0;
    unsigned long parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %lu", &state, &parent) != 2) {
        return 0;
    }
    return DWORD(parent);
}

std::string ProcProgram(const fs::path& procEntry) {
    // One readlink, without the status call that std::filesystem::read_symlink makes first: the
    // snapshot reads this link for every process on the system.
    char target[PATH_MAX];
    const ssize_t size = readlink((procEntry / "exe").c_str(), target, sizeof target);
    if (size <= 0 || size_t(size) == sizeof target) {
        return {};
    }
    std::string program(target, size_t(size));
    constexpr std::string_view kDeleted = " (deleted)";
    if (program.ends_with(kDeleted)) {
        program.resize(program.size() - kDeleted.size());
    }
    return program;
}

std::optional<std::string> ProcMachineRoot(const fs::path& procEntry) {
    std::ifstream environ(procEntry / "environ", std::ios::binary);
    std::string variable;
    constexpr std::string_view kPrefix = "VANTOREL_MACHINE_ROOT=";
    while (std::getline(environ, variable, '\0')) {
        if (variable.starts_with(kPrefix)) {
            return fs::absolute(variable.substr(kPrefix.size())).lexically_normal().string();
        }
    }
    return std::nullopt;
}

}  // namespace Win
