#pragma once
// The effective configuration: the built-in default, then "config.json" beside the launcher's
// program, then the remote overlay once it has been fetched. Rebuilt on every read, so that a
// change of config.json shows at the next command.
#include <optional>
#include <string>
#include <string_view>

#include "launcher/app/config_defaults.h"

namespace config {

inline constexpr int kRemoteConfigTimeoutMs = 6000;

// None when the file is missing, unreadable or not valid JSON (a byte-order mark included).
std::optional<util::Json> read_json_file(std::string_view path);

Config load_config();

// Fetches the remote overlay into the process-wide cache, replacing an earlier one. Its address
// is the built-in default's remoteConfigUrl (never a local or remote layer's); in test mode the
// environment variable VANTOREL_REMOTE_CONFIG_URL replaces it. Nothing is fetched for an empty
// address; any failure keeps the cache as it was. Blocks for at most the 6 s time-out.
void fetch_remote_config();

// The address fetch_remote_config uses.
std::string remote_config_url();

// `projects` of the effective configuration; an empty array when it is none.
util::Json projects();

// The project with that id; else the one whose id is `defaultProject`; else the first; null when
// there is none. Ids compare as JSON values.
Project project(const std::optional<std::string>& id);

// The project's id as text ("null" when missing).
std::string project_id(const Project& project);

// The pages' views (public_config.h) of the effective configuration and the stored settings.
util::Json public_config();
util::Json settings_for_ui();

}  // namespace config
