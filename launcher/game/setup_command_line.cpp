#include "launcher/game/setup_command_line.h"

namespace installer {

// The install and uninstall steps join in the next change; until then a silent run fails without
// touching anything.
std::uint32_t run_command_line(std::string_view, const std::vector<std::string>&) { return 1; }

void start_app(std::string_view, std::string_view) {}

}  // namespace installer
