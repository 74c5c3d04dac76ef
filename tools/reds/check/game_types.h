#pragma once
// The type table of the real registration code: the stand-in game beside reds-check, started
// without scripts on a fresh temporary game folder for one frame, writes it.
#include <filesystem>
#include <optional>
#include <string>

namespace Reds {

// The gamehost program in the folder of the running program.
std::filesystem::path GameHostBesideSelf();

// Runs `gamehost` and returns the table's text; nothing, with `error` set, when it fails.
std::optional<std::string> DumpGameTypes(const std::filesystem::path& gamehost, std::string& error);

}  // namespace Reds
