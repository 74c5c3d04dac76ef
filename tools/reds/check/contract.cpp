/*
 * Builds a Contract from the embedded JSON files and answers two exact-match lookups on it.
 * LoadContract fetches each file by name through ReadFile and copies its values into the struct.
 * Keys read with at() are required, so an absent key, a value of the wrong type or malformed JSON
 * throws instead of leaving a field empty.
 */
#include "tools/reds/check/contract.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Reds {
namespace {

using nlohmann::json;

json ReadFile(std::string_view name) {
    for (const EmbeddedFile& file : ContractFiles()) {
        if (file.name == name) return json::parse(file.text);
    }
    throw std::runtime_error("no contract file " + std::string(name));
}

}  // namespace

// Both parts must match the same entry: a kind listed just as "received" gives false for "sent".
bool Contract::IsLineKind(std::string_view kind, std::string_view direction) const {
    for (const LineKind& line : lines) {
        if (line.kind == kind && line.direction == direction) return true;
    }
    return false;
}

bool Contract::IsCommandHead(std::string_view head) const {
    // Compares the whole head, so the caller passes "/say" and not "/say hello".
    return std::find(commandHeads.begin(), commandHeads.end(), head) != commandHeads.end();
}

Contract LoadContract() {
    Contract contract;
    json callbacks = ReadFile("script_callbacks.json");
    contract.callbackClass = callbacks.at("class");
    for (const json& entry : callbacks.at("callbacks")) {
        CallbackContract callback{entry.at("name"), entry.at("parameters"), std::nullopt};
        // The key must be present even when the callback gives nothing; null then leaves the
        // result unset, which the callback check compares as an empty type name.
        if (!entry.at("result").is_null()) callback.result = entry.at("result").get<std::string>();
        contract.callbacks.push_back(std::move(callback));
    }
    contract.timerBase = callbacks.at("timer").at("base");
    contract.timerMethod = callbacks.at("timer").at("method");

    json layer = ReadFile("anim_layer.json");
    contract.layerClass = layer.at("class");
    contract.layerParent = layer.at("parent");
    contract.layerType = layer.at("type");
    contract.layerFields = layer.at("fields").get<std::vector<std::string>>();

    json pages = ReadFile("page_groups.json");
    contract.pageGroups = pages.at("groups").get<std::vector<std::string>>();
    contract.serverGroup = pages.at("serverGroup");
    contract.scriptPrefix = pages.at("scriptPrefix");
    contract.reservedNames = pages.at("reserved").get<std::vector<std::string>>();
    contract.pluginEmits = pages.at("pluginEmits").get<std::vector<std::string>>();

    json lines = ReadFile("lines.json");
    for (const json& entry : lines.at("kinds")) {
        // The values go to LineKind's fields by position, so this order must follow the struct.
        // "events" may be left out and then becomes an empty list.
        LineKind kind{entry.at("kind"), entry.at("channel"), entry.at("direction"), entry.at("owner"),
                      entry.at("minFields"), entry.value("events", std::vector<std::string>{})};
        contract.lines.push_back(std::move(kind));
    }
    contract.commandHeads = ReadFile("commands.json").at("heads").get<std::vector<std::string>>();
    return contract;
}

}  // namespace Reds
