#pragma once
// The arguments of a frontend command, decoded by key from what the page sent. Each command takes
// at most one named argument (and, for the two browse commands, the calling window); a command
// without one ignores whatever it was sent.
#include <optional>
#include <string>
#include <string_view>

#include "launcher/app/json.h"
#include "launcher/app/result.h"
#include "platform/webview/invocation.h"

namespace app {

enum class ArgKind {
    None,
    // A string; a missing key, null or a payload that is no object mean "not given".
    OptionalText,
    // Any value; a missing key or null mean "not given".
    OptionalJson,
    // Any value, null included; a missing key or a payload that is no object are refused.
    RequiredJson,
};

struct DecodedArg {
    std::optional<std::string> text;
    std::optional<util::Json> json;
};

// The decoded argument, or the text the call is rejected with: "invalid args `<key>` for command
// `<command>`: " and the detail. Raw bytes are refused for every kind but None.
util::Result<DecodedArg> decode_arg(std::string_view command, ArgKind kind, std::string_view key,
                                    const WebView::Payload& payload);

// The rejection of a browse command called from a web view that is no window.
inline constexpr std::string_view kNotAWindowText = "current webview is not a WebviewWindow";

}  // namespace app
