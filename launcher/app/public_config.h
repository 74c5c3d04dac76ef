#pragma once
// What the launcher's pages may see of the configuration and the settings. Server addresses
// are shown as one "ip:port" text, passwords only as a flag, and the login record never.
#include "launcher/app/config_defaults.h"

namespace config {

// The page view of a configuration, in the fixed key order the pages expect.
util::Json public_view(const Config& config);

// The page view of stored settings over the defaults that the configuration implies.
util::Json settings_view(const Config& config, const Settings& stored);

// A copy without `auth`; a value that is no object gives an empty object.
Settings settings_without_auth(const Settings& settings);

// The value at `key` when it is truthy, else "".
util::Json copy_if_truthy(const util::Json& object, std::string_view key);

}  // namespace config
