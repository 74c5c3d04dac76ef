// Any game command line through the plug-in's readers of it: the session token, the server
// options, the web interface's switch and the avatar mode. A value is the text that follows its
// option in the line, up to where its reader's rule ends it.
#include <cstdlib>
#include <string>

#include "platform/win/command_line.h"
#include "plugin/core/base/command_line.h"
#include "plugin/sync/avatars/mode.h"
#include "plugin/webui/shared/host_switches.h"
#include "tests/fuzz/support/fuzz_input.h"

namespace {

bool Follows(std::string_view line, std::string_view option, std::string_view value) {
    return line.find(std::string(option) + std::string(value)) != std::string_view::npos;
}

bool Holds(std::string_view value, char end) { return value.find(end) != std::string_view::npos; }

void CheckToken(std::string_view line) {
    std::optional<std::string> raw = Vantorel::ReadCommandLineOption(line, "--vantorel-token=", 17);
    std::optional<std::string> token = Vantorel::ReadToken(line);
    if (raw.has_value() != token.has_value()) std::abort();
    if (!raw) return;
    if (!Follows(line, "--vantorel-token=", *raw) || Holds(*raw, ' ')) std::abort();
    bool quoted = raw->size() > 1 && raw->front() == '"' && raw->back() == '"';
    if (*token != (quoted ? raw->substr(1, raw->size() - 2) : *raw)) std::abort();
}

void CheckServerOptions(std::string_view line) {
    for (std::string key : {"address=", "port="}) {
        std::optional<std::string> value = Vantorel::ReadServerOption(line, key.substr(0, key.size() - 1));
        if (!value) continue;
        bool follows = Follows(line, "--vantorel-server-" + key, *value) || Follows(line, "--duskmere-server-" + key, *value);
        if (!follows || Holds(*value, ' ')) std::abort();
    }
}

// Read from the process's command line, which the game sets.
void CheckWebUiSwitch(std::string_view line) {
    Win::SetCommandLine(std::string(line));
    std::string value = WebUI::CommandLineValue("--vantorel-webui=");
    if (value.empty()) return;
    bool quoted = Follows(line, "--vantorel-webui=\"", value) && !Holds(value, '"');
    bool plain = Follows(line, "--vantorel-webui=", value) && !Holds(value, ' ');
    if (!quoted && !plain) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line = FuzzInput::Text(data, size);
    CheckToken(line);
    CheckServerOptions(line);
    CheckWebUiSwitch(line);
    if (!Vantorel::IsValidAvatarMode(Vantorel::ResolveAvatarMode(line, ""))) std::abort();
    return 0;
}
