/*
 * Chooses the avatar mode by asking one source after another, each of which answers with a valid
 * mode or with nothing. An invalid word therefore counts as absent and passes the choice on.
 * CachedAvatarMode runs this once, and VPuppetsEnabled derives its answer from the cached word.
 */
#include "plugin/sync/avatars/mode.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "platform/win/command_line.h"
#include "platform/win/paths.h"
#include "plugin/core/base/options.h"

namespace Vantorel {
namespace {

constexpr std::string_view kAvatarsOption = "--vantorel-avatars=";
constexpr std::string_view kVPuppetsSwitch = "--vantorel-vpuppets";
constexpr std::string_view kIniKey = "avatars=";

std::optional<std::string> ModeFromCommandLine(std::string_view commandLine) {
    size_t at = commandLine.find(kAvatarsOption);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view value = commandLine.substr(at + kAvatarsOption.size());
    // The value ends at a blank or a quote, so a quoted argument such as
    // "--vantorel-avatars=vbody" gives vbody; with neither, the rest of the line is taken.
    value = value.substr(0, value.find_first_of(" \""));
    if (!IsValidAvatarMode(value)) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> ModeFromIniFile(const std::string& iniFile) {
    std::optional<std::filesystem::path> host = Win::ToHostPath(iniFile);
    if (!host) return std::nullopt;
    std::ifstream in(*host, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // With blanks gone, "  avatars = photomode \r" becomes "avatars=photomode" and matches the
        // key at the line's start. A line beginning with ';' doesn't match.
        std::erase_if(line, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
        if (!line.starts_with(kIniKey)) continue;
        std::string_view value = std::string_view(line).substr(kIniKey.size());
        // An invalid value doesn't end the search; a later line may still decide.
        if (IsValidAvatarMode(value)) return std::string(value);
    }
    return std::nullopt;
}

}  // namespace

bool IsValidAvatarMode(std::string_view mode) {
    constexpr std::string_view kModes[] = {"npc", "photomode", "vbody", "plain", "parts", "look"};
    return std::find(std::begin(kModes), std::end(kModes), mode) != std::end(kModes);
}

std::string ResolveAvatarMode(std::string_view commandLine, const std::string& iniFile) {
    if (std::optional<std::string> mode = ModeFromCommandLine(commandLine)) return *mode;
    if (std::optional<std::string> mode = ModeFromIniFile(iniFile)) return *mode;
    if (commandLine.find(kVPuppetsSwitch) != std::string_view::npos) return "vbody";
    return "parts";
}

const std::string& CachedAvatarMode() {
    // A function-local static is initialised once even with concurrent callers, so later edits of
    // the ini file have no effect on the running process.
    static const std::string mode = [] {
        std::string folder = PluginDirectory();
        return ResolveAvatarMode(Win::GetCommandLineA(), folder.empty() ? std::string() : folder + "vantorel.ini");
    }();
    return mode;
}

bool VPuppetsEnabled() {
    const std::string& mode = CachedAvatarMode();
    return mode == "vbody" || mode == "photomode" || mode == "parts" || mode == "look";
}

}  // namespace Vantorel
