/*
 * Parses a file line by line, keeping its order; an empty line throws too, as it is not JSON.
 */
#include "tests/support/json_lines.h"

#include <fstream>
#include <string>

namespace TestSupport {

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

}  // namespace TestSupport
