#pragma once
// A setup mode started with "--silent" or "/S" installs or uninstalls without any window; the
// installer's exit code ends the process.
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/app/start_mode.h"

namespace app {

// The installer's command line for the plan's mode and the arguments; its exit code (32 bits, as
// Windows passes it on).
std::uint32_t run_silent_setup(const StartPlan& plan, const std::vector<std::string>& args);

}  // namespace app
