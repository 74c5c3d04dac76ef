#pragma once
// The hand-written contract files under tools/reds/contract/, embedded at build time: the
// script methods the plug-in calls by name, the animation feature's fields, the names the
// page bridge lets through, the catalogue of server text kinds and the slash commands the scripts
// send.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Reds {

struct EmbeddedFile {
    std::string_view name;
    std::string_view text;
};
std::span<const EmbeddedFile> ContractFiles();

struct CallbackContract {
    std::string name;
    std::vector<std::string> parameters;  // script types: "ref<Entity>", "EntityID"
    std::optional<std::string> result;
};

struct LineKind {
    std::string kind;  // "INV|"
    std::string channel;
    std::string direction;  // "received" or "sent"
    std::string owner;
    int minFields = 1;
    std::vector<std::string> events;  // "UI|": the page events the server emits
};

struct Contract {
    std::string callbackClass;
    std::vector<CallbackContract> callbacks;
    std::string timerBase;
    std::string timerMethod;

    std::string layerClass;
    std::string layerParent;
    std::string layerType;
    std::vector<std::string> layerFields;

    std::vector<std::string> pageGroups;
    std::string serverGroup;
    std::string scriptPrefix;
    std::vector<std::string> reservedNames;
    std::vector<std::string> pluginEmits;

    std::vector<LineKind> lines;
    std::vector<std::string> commandHeads;  // "/say"

    bool IsLineKind(std::string_view kind, std::string_view direction) const;
    bool IsCommandHead(std::string_view head) const;
};

// Reads the embedded files; they are part of the build, so a malformed one throws.
Contract LoadContract();

}  // namespace Reds
