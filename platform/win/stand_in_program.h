#pragma once
// Support for the stand-ins of Windows programs (system_programs.h). A stand-in implements
// exactly the command forms that the product sends, so that a product change that sends
// another form is caught at once instead of being answered by a guess.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/errors.h"

namespace Win {

// The exit code of a refused command form.
inline constexpr DWORD kRefusedCommandFormExitCode = ERROR_INVALID_PARAMETER;

// The arguments after the program name.
std::vector<std::string> StandInArguments(int argc, char** argv);

// Ends the stand-in because it was given a command form it does not implement: prints
// "<program>: unsupported command form: <command line>" to standard error and appends the same
// line to "stand-in-programs.log" in the machine root (callers often discard standard error),
// then exits with kRefusedCommandFormExitCode.
[[noreturn]] void RefuseCommandForm(std::string_view program, std::span<const std::string> arguments);

}  // namespace Win
