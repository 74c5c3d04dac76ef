#pragma once
// What in a game folder belongs to the system: its own folders, its own resource archives, the
// files that the game and its loader create while the bundle is in place, and the folder where
// replaced originals wait.
#include <string>
#include <string_view>
#include <vector>

namespace projection {

// Relative to the game folder; the folder of originals that the bundle replaced.
inline constexpr std::string_view kBackupFolder = "_vantorel_backup";

// "red4ext\plugins\VantorelMP", "r6\scripts\VantorelMP", "r6\scripts\VantorelHUD".
const std::vector<std::string>& own_folders();

// True for an own folder or anything under one, and for a file of "archive\pc\mod" whose name
// begins with "VantorelRP_"; letter case is ignored.
bool is_own_file(std::string_view relative);

// Whether any own folder exists in the game folder.
bool has_own_folders(std::string_view game);

// What the game and its loader create while the bundle is in place: logs, the loader's
// configuration, the compiled-script caches.
const std::vector<std::string>& runtime_paths();

// Whether `relative` equals `folder` or lies under it; both lower-case.
bool is_at_or_under(std::string_view relative, std::string_view folder);

}  // namespace projection
