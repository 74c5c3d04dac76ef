#pragma once
// How a configuration layer (config.json, the remote overlay) goes over the one below it.
#include "launcher/app/config_defaults.h"

namespace config {

// Deep-merges an object overlay over the base, except `projects`: an overlay array of projects
// is matched to the base's projects by `id`; a matching project is merged in place, removed when
// the overlay project has a truthy `disabled`, and a new id is appended. An overlay that is not a
// truthy object leaves the base as it is; an overlay `projects` that is no array is dropped.
Config merge_config(const Config& base, const Config& overlay);

}  // namespace config
