#pragma once
// An install found without a journal (own folders present, no record of them): a journal is
// rebuilt from the bundle so that the removal can take the system's files out again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/game/journal.h"

namespace projection {

// The rebuilt journal (`legacy` set). Only own files that exist are adopted, with no digest, so
// that they are removed whatever their content. A file outside the own folders is never
// adopted, even when it equals the bundle's: the player may have put it there, and an identical
// file is left in place by the projection and the removal alike.
Journal adopt_install(std::string_view source, std::string_view game, const std::optional<std::string>& saves_dir);

// The relative folders above `relative`, nearest first.
std::vector<std::string> ancestors(std::string_view relative);

// The distinct save folder names of the bundle's save paths, in order.
std::vector<std::string> bundle_save_names(const std::vector<std::string>& bundle_files);

}  // namespace projection
