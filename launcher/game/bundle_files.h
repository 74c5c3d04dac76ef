#pragma once
// The files of the unpacked bundle, as relative paths that land at the same place in the game
// folder; those under "saves" go to the game's save folder instead.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace projection {

// The list of S\bundle-files.json (a string element itself, any other element its compact JSON
// text), or every file under S when that file is missing or holds no JSON array. Each path is
// normalised to backslashes; paths that would leave S, the two manifests and paths that do not
// exist in S are dropped. The order is kept.
std::vector<std::string> read_bundle_files(std::string_view source);

// Whether the path's first component is "saves" (letter case ignored).
bool is_save_path(std::string_view relative);

// The save folder a save path places: its second component; none for "saves" alone.
std::optional<std::string> save_folder_name(std::string_view relative);

// The save path below "saves": the path without its first component.
std::string path_in_saves(std::string_view relative);

}  // namespace projection
