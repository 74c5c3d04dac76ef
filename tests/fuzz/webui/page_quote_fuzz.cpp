// Any text quoted for the script that delivers events to the page: the quoted text is one string
// literal that no byte of the text can end or break across lines, and for well-formed UTF-8 it
// reads back as the text itself.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "plugin/webui/browser/page_messages.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "tests/fuzz/support/well_formed_utf8.h"

namespace {

// Walks the literal as a script parser would: it must end only at its last byte.
void CheckOneLiteral(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') std::abort();
    std::string_view inside = quoted.substr(1, quoted.size() - 2);
    for (size_t i = 0; i < inside.size(); ++i) {
        auto byte = static_cast<unsigned char>(inside[i]);
        if (byte == '"' || byte < 0x20) std::abort();
        if (inside.substr(i).starts_with("\xE2\x80\xA8") || inside.substr(i).starts_with("\xE2\x80\xA9")) std::abort();
        if (byte != '\\') continue;
        if (++i == inside.size() || std::string_view("\"\\/bfnrtu").find(inside[i]) == std::string_view::npos) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = FuzzInput::Text(data, size);
    std::string quoted = JsonQuote(text);
    CheckOneLiteral(quoted);
    if (!FuzzInput::IsWellFormedUtf8(text)) return 0;
    nlohmann::json read = nlohmann::json::parse(quoted, nullptr, false);
    if (!read.is_string() || read.get<std::string>() != text) std::abort();
    return 0;
}
