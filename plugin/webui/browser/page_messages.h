#pragma once
// The rules every message from the page passes before anything acts on it, and the quoting of
// texts into the script that delivers events to the page.
#include <cstdint>
#include <string>
#include <string_view>

namespace WebUI {

struct PageMessage {
    std::string name;
    std::string payload;
};

enum PageMessageKind : uint8_t {
    kPageRefused = 0,
    kPageFocus = 1,
    kPageVisibility = 2,
    kPageLog = 3,
    kPageCommand = 4,
    kPageScriptEvent = 5,
};

struct PageMessageVerdict {
    uint8_t kind = kPageRefused;
    bool flag = false;           // the requested state of focus and visibility
    const char* reason = "";     // the refusal, static text
};

inline constexpr size_t kMaxCommandNameBytes = 48;
inline constexpr size_t kMaxPayloadBytes = 32768;
inline constexpr size_t kMaxPageLogBytes = 4096;

}  // namespace WebUI

// Classifies one message: reserved names, "lua:" script events, commands of the known groups
// and "srv:" server commands; everything else is refused with a reason.
WebUI::PageMessageVerdict PageMessageRules(std::string_view name, std::string_view payload);

// The text after "lua:": a resource name, ":", an event name (the script host's name rules).
bool IsScriptMessageName(std::string_view text);

// The text as a JSON string literal, byte-wise: the escapes JSON needs, control bytes as
// "\u00XX", U+2028 and U+2029 escaped, every other byte unchanged.
std::string JsonQuote(std::string_view text);
