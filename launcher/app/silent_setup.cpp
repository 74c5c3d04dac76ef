/*
 * Passes the plan's mode and the unfiltered arguments to the installer, and returns its code.
 */
#include "launcher/app/silent_setup.h"

#include "launcher/game/setup_command_line.h"

namespace app {

std::uint32_t run_silent_setup(const StartPlan& plan, const std::vector<std::string>& args) {
    return installer::run_command_line(plan.mode, args);
}

}  // namespace app
