#pragma once

// What the process snapshot reads of a process's /proc/<pid> entry. The process may end between
// the entry's opening and its reading: a read that fails then answers "unknown", never throws.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/win/errors.h"

namespace Win {

// The parent's id, or 0 when the entry cannot be read.
DWORD ProcParentId(const std::filesystem::path& procEntry);

// The program file the process runs, as its "exe" link names it (without the " (deleted)" that
// marks a replaced file); empty when the process is gone, a kernel thread or not ours to inspect.
std::string ProcProgram(const std::filesystem::path& procEntry);

// The machine a process belongs to: the root its environment named when it started. Every
// process that this machine starts is given it (ChildEnvironment).
std::optional<std::string> ProcMachineRoot(const std::filesystem::path& procEntry);

}  // namespace Win
