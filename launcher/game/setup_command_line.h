#pragma once
// The setup's command line without a window: "--silent" installs (or, in mode "uninstall",
// uninstalls) and the process ends with the code this returns. Install options: "--dir=<folder>"
// (surrounding double quotes dropped; the existing installation's folder when missing or empty),
// "--no-desktop", "--autostart", "--launch" (start the installed launcher afterwards, also the one
// that was there when the install failed), "--no-elevate" and "--elevated" (never ask for
// administrator rights).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// Exit codes: 0 success; 1 a failure that needs no administrator rights; 5 one that needs them
// when elevation is forbidden ("--no-elevate") or happened already ("--elevated"); otherwise the
// elevated run's own code (1223 when its prompt was refused). Each outcome is logged in the
// installer log.
std::uint32_t run_command_line(std::string_view mode, const std::vector<std::string>& args);

// Starts the installed launcher with "--app" in its folder, detached, without the launcher's own
// control variables; a failure is ignored.
void start_app(std::string_view program, std::string_view folder);

}  // namespace installer
