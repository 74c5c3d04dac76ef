/*
 * Decides whether the web interface starts, asking the raw command line first and the options file
 * second. The command line is searched as plain text, not split into arguments.
 */
#include "plugin/webui/shared/host_switches.h"

#include <fstream>

#include "platform/win/command_line.h"
#include "platform/win/paths.h"
#include "plugin/webui/shared/boot_log.h"

namespace WebUI {
namespace {

// The switch from vantorel.ini: the last "webui=" line wins; true without one.
bool IniSwitch() {
    std::optional<std::filesystem::path> file = Win::ToHostPath(PluginFolder() + "\\vantorel.ini");
    if (!file) return true;
    std::ifstream in(*file, std::ios::binary);
    bool enabled = true;
    for (std::string line; std::getline(in, line);) {
        // Binary mode keeps the carriage return of a Windows line ending; left on, "webui=0\r"
        // would compare as "0\r" and count as on.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 6 && line.starts_with("webui=")) enabled = line.substr(6) != "0";
    }
    return enabled;
}

}  // namespace

std::string CommandLineValue(std::string_view prefix) {
    std::string_view line = Win::GetCommandLineA();
    size_t at = line.find(prefix);
    if (at == std::string_view::npos) return {};
    std::string_view rest = line.substr(at + prefix.size());
    // For the prefix "--x=", the text --x="a b" c gives a b, while --x=a b gives a.
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        return std::string(rest.substr(0, rest.find('"')));
    }
    return std::string(rest.substr(0, rest.find(' ')));
}

bool IsEnabled() {
    std::string value = CommandLineValue("--vantorel-webui=");
    if (!value.empty()) return value != "0";
    return IniSwitch();
}

bool DevModeIn(std::string_view commandLine) { return commandLine.find("--vantorel-devui") != std::string_view::npos; }

}  // namespace WebUI
