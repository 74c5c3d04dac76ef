#pragma once
// Files that hold one JSON object a line, as the stand-in game and the game server write them.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

namespace TestSupport {

// Every line of the file, parsed; none when the file is missing. A line that is not JSON throws.
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path);

}  // namespace TestSupport
