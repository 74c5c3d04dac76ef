#pragma once
// Administrator rights for the setup: whether it has them, and running the own program again
// with them through PowerShell's elevation request.
#include <cstdint>
#include <string>
#include <vector>

namespace installer {

// The code when PowerShell could not be run or gave no exit code (all bits set).
inline constexpr std::uint32_t kNoExitCode = 0xFFFFFFFFu;
// The elevated run's code when the user refused the prompt (ERROR_CANCELLED).
inline constexpr std::uint32_t kElevationRefused = 1223;

// "net session" succeeds within 15 s; always false in test mode.
bool is_admin();

// The PowerShell text that starts `program` elevated with the arguments, waits for it and exits
// with its code, or with 1223 when the start fails. Each argument is a PowerShell literal; one of
// the form "--name=value" whose value holds white space gets the value wrapped in double quotes
// (quotes it already had are dropped first), since Start-Process joins the list into one
// command line.
std::string elevation_script(const std::string& program, const std::vector<std::string>& args);

// Runs the own program elevated and waits without a time-out: its exit code, 1223 when the
// elevation was refused, kNoExitCode when PowerShell could not run.
std::uint32_t run_elevated(const std::vector<std::string>& args);

// The arguments without every "--silent" and "/S".
std::vector<std::string> args_without_silent(const std::vector<std::string>& args);

}  // namespace installer
