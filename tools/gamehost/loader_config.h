#pragma once
// The loader's configuration file, red4ext/config.ini in the game folder, as far as the loader
// reads it here: its first "ignored = [...]" list names plug-in folders the loader skips.
#include <filesystem>
#include <string>
#include <vector>

namespace GameHost {

// The list's entries, trimmed, each without one pair of surrounding double quotes; empty when
// there is no file or no list.
std::vector<std::string> IgnoredPluginFolders(const std::filesystem::path& gameDir);

}  // namespace GameHost
