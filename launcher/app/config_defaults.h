#pragma once
// The built-in default configuration. Its endpoint values point at reserved ".invalid" hosts
// until a build supplies the service's real file (CMake VANTOREL_DEFAULT_CONFIG).
#include <string_view>

#include "launcher/app/json.h"

namespace config {

using Config = util::Json;
using Project = util::Json;
using Settings = util::Json;

// The text as built in.
std::string_view built_in_config_text();

// The parsed built-in text; a text that does not parse gives {"projects": []}.
Config default_config_text();

}  // namespace config
