// Any game command line, as the plug-in reads the server to connect to from it: an endpoint it
// gives has the address option's value and a port from 1 to 65535 that is the whole number the
// port option's value begins with.
#include <cctype>
#include <cstdlib>
#include <string>

#include "plugin/core/base/command_line.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/connection.h"
#include "tests/fuzz/support/fuzz_input.h"

namespace {

// The port's digits, after the blanks, a "+" and the zeros before them, end where the number does.
void CheckPortIsLeadingNumber(std::string_view text, uint16_t port) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at < text.size() && text[at] == '+') ++at;
    while (at + 1 < text.size() && text[at] == '0' && std::isdigit(static_cast<unsigned char>(text[at + 1]))) ++at;
    std::string digits = std::to_string(port);
    if (port == 0 || text.substr(at, digits.size()) != digits) std::abort();
    at += digits.size();
    if (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Vantorel::Log::SetSink([](Vantorel::Log::Level, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line = FuzzInput::Text(data, size);
    std::optional<std::string> portText = Vantorel::ReadServerOption(line, "port");
    std::optional<uint16_t> port = portText ? Vantorel::ParseServerPort(*portText) : std::nullopt;
    if (port) CheckPortIsLeadingNumber(*portText, *port);
    std::optional<Vantorel::ServerEndpoint> server = Vantorel::ReadServerEndpoint(line);
    if (!server) return 0;
    if (server->address != Vantorel::ReadServerOption(line, "address") || server->port != port) std::abort();
    return 0;
}
