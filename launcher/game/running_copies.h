#pragma once
// Copies of an installed launcher that still run from the install folder: found and ended
// through PowerShell, matched by their program's full path, never the own process.
#include <optional>
#include <string>
#include <string_view>

namespace installer {

// "Get-Process | Where-Object { $_.Path -eq '<folder>\Vantorel Vovezazid ER.exe' -and $_.Id
// -ne <own id> }" (the path as a PowerShell literal); none when that program does not exist.
std::optional<std::string> running_query_script(std::string_view folder);

// Ends the running copies ("| Stop-Process -Force"), waiting at most 60 s; the outcome is ignored.
void kill_running(std::string_view folder);

}  // namespace installer
