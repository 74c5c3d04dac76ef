/*
 * Decides what a message from the page may be, and quotes text for JavaScript; nothing here keeps
 * state. PageMessageRules tries the reserved names first, then the "lua:" prefix, and hands the
 * rest to CommandMessage, which splits the name at its first colon and checks group, command and
 * payload in that order. The first rule that fails ends the check, and its text travels back in
 * the verdict. JsonQuote stands apart from these rules.
 */
#include "plugin/webui/browser/page_messages.h"

#include <array>
#include <cstdio>
#include <optional>

#include "plugin/packages/lua/clean_utf8.h"
#include "plugin/packages/lua/script_names.h"

namespace {

using WebUI::PageMessageVerdict;

// Matched exactly, so "INV" is unknown. Keep the size equal to the number of entries: a larger one
// would add empty names, and ":open" would then pass as a command of a known group.
constexpr std::array<std::string_view, 20> kCommandGroups{
    "inv", "dealer", "garage", "car",   "map",   "fuel",    "shop",   "housing", "pmenu", "mdt",
    "death", "fward", "voice", "biz", "glasses", "emotes", "chars", "hud",     "adm",   "demo"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The verdict keeps the pointer and not a copy, so reason must be a string literal.
PageMessageVerdict Refused(const char* reason) { return {WebUI::kPageRefused, false, reason}; }

PageMessageVerdict FlagMessage(uint8_t kind, std::string_view payload) {
    if (payload == "true") return {kind, true, ""};
    if (payload == "false") return {kind, false, ""};
    return Refused("the flag is not true or false");
}

// nullopt means the payload passed. Size comes first, so at most 32768 bytes are scanned as UTF-8.
std::optional<PageMessageVerdict> CheckPayload(std::string_view payload) {
    if (payload.size() > WebUI::kMaxPayloadBytes) return Refused("the argument is too long");
    if (!Vantorel::Scripting::IsCleanUtf8(payload)) return Refused("the argument is not text");
    return std::nullopt;
}

// Looser than the group rule: a digit or "_" may lead, and "-", "." and ":" may follow.
// "srv:9.a-b:c_d" passes with the command "9.a-b:c_d", since the split took the first colon.
bool IsServerCommand(std::string_view command) {
    if (command.empty() || command.size() > 40) return false;
    char first = command.front();
    if (!IsLetter(first) && !IsDigit(first) && first != '_') return false;
    for (char c : command) {
        if (!IsLetter(c) && !IsDigit(c) && c != '-' && c != '.' && c != ':' && c != '_') return false;
    }
    return true;
}

bool IsGroupCommand(std::string_view command) {
    if (command.empty() || command.size() > 32 || !IsLetter(command.front())) return false;
    for (char c : command) {
        if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
    }
    return true;
}

bool IsKnownGroup(std::string_view group) {
    for (std::string_view known : kCommandGroups) {
        if (group == known) return true;
    }
    return false;
}

PageMessageVerdict CommandMessage(std::string_view name, std::string_view payload) {
    if (name.empty() || name.size() > WebUI::kMaxCommandNameBytes) return Refused("the command name is empty or too long");
    size_t colon = name.find(':');
    if (colon == std::string_view::npos) return Refused("the command has no group");
    std::string_view group = name.substr(0, colon);
    std::string_view command = name.substr(colon + 1);
    if (group == "srv") {
        if (!IsServerCommand(command)) return Refused("the server command name has forbidden characters");
    } else {
        if (!IsKnownGroup(group)) return Refused("the command group is not in the list");
        if (!IsGroupCommand(command)) return Refused("the command name has forbidden characters");
    }
    if (auto refused = CheckPayload(payload)) return *refused;
    // This one command has a payload rule of its own: "/biz" alone or followed by a space passes,
    // "/bizopen" does not.
    if (name == "biz:cmd" && payload != "/biz" && !payload.starts_with("/biz ")) {
        return Refused("the business command is not /biz");
    }
    return {WebUI::kPageCommand, false, ""};
}

}  // namespace

bool IsScriptMessageName(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    return Vantorel::Scripting::IsResourceName(text.substr(0, colon)) &&
           Vantorel::Scripting::IsEventName(text.substr(colon + 1));
}

PageMessageVerdict PageMessageRules(std::string_view name, std::string_view payload) {
    // Reserved names have no colon, so they must be handled before CommandMessage, which would
    // refuse them for lacking a group.
    if (name == "__focus") return FlagMessage(WebUI::kPageFocus, payload);
    if (name == "__visible") return FlagMessage(WebUI::kPageVisibility, payload);
    if (name == "__log") {
        if (payload.size() <= WebUI::kMaxPageLogBytes && Vantorel::Scripting::IsCleanUtf8(payload)) {
            return {WebUI::kPageLog, false, ""};
        }
        return Refused("the log line is too long or is not text");
    }
    if (name.starts_with("lua:")) {
        if (!IsScriptMessageName(name.substr(4))) return Refused("the script message is not lua:<resource>:<event>");
        if (auto refused = CheckPayload(payload)) return *refused;
        return {WebUI::kPageScriptEvent, false, ""};
    }
    return CommandMessage(name, payload);
}

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, since a negative char would count as below 0x20 and turn UTF-8 bytes into
        // escapes.
        auto byte = static_cast<unsigned char>(text[i]);
        // U+2028 is E2 80 A8 and U+2029 is E2 80 A9. The length test prevents a read past the end;
        // a truncated E2 80 goes through the switch unchanged. Skipping two bytes, plus the loop's
        // own step, passes the whole character.
        if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
            auto last = static_cast<unsigned char>(text[i + 2]);
            if (last == 0xA8 || last == 0xA9) {
                out += last == 0xA8 ? "\\u2028" : "\\u2029";
                i += 2;
                continue;
            }
        }
        switch (byte) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (byte < 0x20) {
                char escaped[7];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += static_cast<char>(byte);
            }
        }
    }
    out += '"';
    return out;
}
