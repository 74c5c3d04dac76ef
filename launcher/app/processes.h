#pragma once
// Starting other programs: detached (the game, a downloaded setup, the installed launcher) or
// hidden with a time-out, reading what they print (PowerShell queries, ping, the WebView2
// bootstrapper).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/app/result.h"

namespace util {

// Starts the program detached from the launcher (no window, no standard handles) and returns
// its process id without waiting. The program and arguments are quoted by the Windows rules.
// With `clean_environment` the child does not inherit the launcher's own control variables
// (LAUNCHER_MODE, LAUNCHER_SHOT, LAUNCHER_UITEST, LAUNCHER_UITEST_STEPS, ELECTRON_RUN_AS_NODE,
// PORTABLE_EXECUTABLE*, names matched without regard to case).
Result<std::uint32_t> spawn_process(std::string_view program, const std::vector<std::string>& args,
                                    const std::optional<std::string>& working_folder,
                                    bool clean_environment);

struct CommandResult {
    std::string output;               // standard output, ill-formed UTF-8 replaced
    std::optional<std::int32_t> code;  // none when the child was killed
    bool success = false;             // ended by itself with code 0
};

// Runs the program hidden, standard output read to its end, standard input and error connected
// to nothing. At the time-out the program is ended together with every process it started, and
// the result has the output read so far and no code. None when the program cannot be started.
std::optional<CommandResult> run_with_timeout(std::string_view program,
                                              const std::vector<std::string>& args,
                                              std::optional<std::chrono::milliseconds> timeout);

}  // namespace util
