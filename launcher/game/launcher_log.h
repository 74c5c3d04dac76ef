#pragma once
// The launcher's log: one time-stamped line per call, appended to "launcher.log" in the data
// folder, which is moved to "launcher.log.old" once it passes 2 MiB. Only when that append fails
// does a line go to "vantorel-launcher.log" in the temporary folder, with the failure's kind.
// Never fails and never throws; safe from any thread.
#include <cstdint>
#include <string_view>

namespace game {

inline constexpr std::uint64_t kLauncherLogLimitBytes = 2 * 1024 * 1024;

void launcher_log(std::string_view message);

}  // namespace game
