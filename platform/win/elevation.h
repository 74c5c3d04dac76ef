#pragma once
// Administrator rights on this machine. A process runs elevated when VANTOREL_MACHINE_ELEVATED
// is "1" in its environment; a process started by an elevated one inherits the variable, and so
// the rights, as on Windows. The folders named in VANTOREL_MACHINE_PROTECTED (Windows path
// texts separated by ";") stand for the system's protected folders such as Program Files: at and
// below them only an elevated process may change anything, every other process is denied.
// PowerShell's elevation prompt is answered by VANTOREL_MACHINE_ELEVATION (programs/).
#include <string_view>

#include "platform/win/errors.h"

namespace Win {

inline constexpr std::string_view kElevatedVariable = "VANTOREL_MACHINE_ELEVATED";
inline constexpr std::string_view kProtectedFoldersVariable = "VANTOREL_MACHINE_PROTECTED";

bool IsProcessElevated();

// ERROR_ACCESS_DENIED when a change at `path` needs rights this process does not have;
// ERROR_SUCCESS otherwise. The file calls ask it before every change (file_faults.h).
DWORD ProtectedFolderVeto(std::string_view path);

}  // namespace Win
