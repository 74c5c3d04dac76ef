/*
 * Finds the plug-in's options in the command line and decides from them, once per process, whether
 * multiplayer is on: a server address or a token is enough.
 */
#include "plugin/core/base/command_line.h"

#include "platform/win/command_line.h"

namespace Vantorel {
namespace {

constexpr char kTokenOption[] = "--vantorel-token=";

}  // namespace

std::optional<std::string> ReadCommandLineOption(std::string_view commandLine, const char* option, size_t optionLength) {
    size_t at = commandLine.find(std::string_view(option, optionLength));
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = commandLine.substr(at + optionLength);
    // Without a further space find gives npos, and substr then takes everything to the end.
    return std::string(rest.substr(0, rest.find(' ')));
}

std::optional<std::string> ReadServerOption(std::string_view commandLine, std::string_view key) {
    // The first prefix wins even when the other stands earlier in the line.
    for (std::string_view prefix : {"--vantorel-server-", "--duskmere-server-"}) {
        std::string option = std::string(prefix) + std::string(key) + "=";
        if (auto value = ReadCommandLineOption(commandLine, option.c_str(), option.size())) return value;
    }
    return std::nullopt;
}

std::optional<std::string> ReadToken(std::string_view commandLine) {
    std::optional<std::string> token = ReadCommandLineOption(commandLine, kTokenOption, sizeof kTokenOption - 1);
    // More than one character is needed, or a lone quote would count as both ends.
    if (token && token->size() > 1 && token->front() == '"' && token->back() == '"') {
        *token = token->substr(1, token->size() - 2);
    }
    return token;
}

bool IsMultiplayerEnabled() {
    static const bool enabled = [] {
        std::string_view line = Win::GetCommandLineA();
        return ReadServerOption(line, "address").has_value() || ReadToken(line).has_value();
    }();
    return enabled;
}

}  // namespace Vantorel
