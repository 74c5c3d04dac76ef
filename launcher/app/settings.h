#pragma once
// The player's settings, "settings.json" in the launcher's data folder. Every read goes to the
// disk. Writers take one process-wide lock and replace the file atomically, so that concurrent
// writers (a settings change while a login completes) lose nothing and a crash never leaves a
// part of a file. A file that exists but cannot be read or holds no JSON object is kept aside as
// "settings.json.bad" before anything replaces it.
#include <functional>

#include "launcher/app/config_defaults.h"
#include "launcher/app/result.h"

namespace config {

// The stored object; an empty object when the file is missing, unreadable, invalid or holds
// JSON that is no object.
Settings load_settings();

// Writes the whole object as pretty JSON (2-space indentation, no final newline), creating the
// data folder when needed.
util::Status save_settings(const Settings& settings);

// Reads the stored settings, lets `change` edit them and writes the result, all under the lock:
// the one way for writers that change some keys and keep the others.
util::Status update_settings(const std::function<void(Settings&)>& change);

}  // namespace config
