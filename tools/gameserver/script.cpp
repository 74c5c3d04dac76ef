/*
 * Reads a script file line by line into timed messages, encoded while loading so that a bad record
 * is reported before anything is sent. LoadScript skips blanks and comments, hands each other line
 * to ParseItem and adds path and line number to the reason it gives. The first bad line rejects
 * the whole script.
 */
#include "tools/gameserver/script.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "tools/gameserver/codec.h"

namespace GameServer {
namespace {

constexpr uint32_t kMostRepeats = 1000000;

std::optional<ScriptItem> ParseItem(const std::string& line, std::string& why) {
    // With exceptions off, bad JSON comes back as a discarded value, tested next.
    nlohmann::json item = nlohmann::json::parse(line, nullptr, false);
    if (item.is_discarded() || !item.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    auto at = item.find("at");
    if (at == item.end() || !at->is_number() || at->get<double>() < 0) {
        why = "no \"at\" time of 0 or more seconds";
        return std::nullopt;
    }
    auto reliable = item.find("reliable");
    if (reliable != item.end() && !reliable->is_boolean()) {
        why = "\"reliable\" is not true or false";
        return std::nullopt;
    }
    auto repeat = item.find("repeat");
    // The type test comes first, so -3 and 1.5 are refused before get. The range is tested in 64
    // bits, because 4294967297 cut to 32 bits would pass as 1.
    if (repeat != item.end() &&
        (!repeat->is_number_unsigned() || repeat->get<uint64_t>() < 1 || repeat->get<uint64_t>() > kMostRepeats)) {
        why = "\"repeat\" is not a count of 1 to " + std::to_string(kMostRepeats);
        return std::nullopt;
    }
    auto after = item.find("after");
    if (after != item.end() && (!after->is_string() || after->get<std::string>().empty())) {
        why = "\"after\" is not a character text";
        return std::nullopt;
    }
    // On failure EncodeScriptItem is relied on to fill `why`.
    std::optional<std::vector<uint8_t>> message = EncodeScriptItem(item, why);
    if (!message) return std::nullopt;
    return ScriptItem{at->get<double>(), std::move(*message), reliable == item.end() || reliable->get<bool>(),
                      repeat == item.end() ? 1 : repeat->get<uint32_t>(),
                      after == item.end() ? std::nullopt : std::optional<std::string>(after->get<std::string>())};
}

}  // namespace

std::optional<std::vector<ScriptItem>> LoadScript(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the script " + path;
        return std::nullopt;
    }
    std::vector<ScriptItem> items;
    std::string line;
    // Skipped lines count too, so the number matches the one an editor shows.
    for (int number = 1; std::getline(file, line); ++number) {
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::string why;
        std::optional<ScriptItem> item = ParseItem(line, why);
        if (!item) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        items.push_back(std::move(*item));
    }
    // Items with "after" are sorted among the rest by their own delay, though it counts from the
    // client's text and not from the login.
    std::stable_sort(items.begin(), items.end(), [](const ScriptItem& a, const ScriptItem& b) { return a.at < b.at; });
    return items;
}

}  // namespace GameServer
