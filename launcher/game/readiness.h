#pragma once
// The readiness list of the main page: game found, its version and whether it is the one the
// project needs, the expansion, the loader, the plug-in in place and the bundle's version.
// Nothing is cached; the version query blocks for up to 8 s.
#include <chrono>
#include <optional>
#include <string>

#include "launcher/app/json.h"

namespace game {

inline constexpr std::chrono::milliseconds kVersionQueryTimeout{8000};

// {"game", "version", "versionOk", "dlc", "red4ext", "mod", "modVersion"} in this order.
using Readiness = util::Json;

// For the project config::project picks for the id.
Readiness readiness(const std::optional<std::string>& project_id);

// The program's product version as PowerShell reads it from the file, trimmed; "" when the query
// fails or runs out of time.
std::string query_product_version(const std::string& exe);

}  // namespace game
