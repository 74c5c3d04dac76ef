/*
 * Reads a command text from left to right, one part at a time. The ScriptReader methods move
 * position_ only when their part was read whole, so after a failure a caller can try another part
 * at the same place.
 */
#include "platform/win/programs/powershell_script.h"

namespace Win {

size_t QuoteCharacterLength(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    if (text[at] == '\'') return 1;
    // U+2018 to U+201B are E2 80 98 to E2 80 9B in UTF-8.
    bool typographic = at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xE2 &&
                       static_cast<unsigned char>(text[at + 1]) == 0x80 &&
                       static_cast<unsigned char>(text[at + 2]) >= 0x98 &&
                       static_cast<unsigned char>(text[at + 2]) <= 0x9B;
    return typographic ? 3 : 0;
}

bool ScriptReader::Expect(std::string_view text) {
    // position_ never passes the end, so substr cannot throw; near the end it gives a shorter
    // piece, which does not match.
    if (script_.substr(position_, text.size()) != text) return false;
    position_ += text.size();
    return true;
}

std::optional<std::string> ScriptReader::Literal() {
    size_t at = position_;
    size_t opening = QuoteCharacterLength(script_, at);
    if (opening == 0) return std::nullopt;
    at += opening;
    std::string value;
    while (at < script_.size()) {
        size_t quote = QuoteCharacterLength(script_, at);
        if (quote == 0) {
            value += script_[at++];
            continue;
        }
        // In 'it''s' the second quote has another right behind it, so one is kept and reading goes
        // on; the last has none and ends the literal.
        size_t next = QuoteCharacterLength(script_, at + quote);
        if (next == 0) {
            position_ = at + quote;
            return value;
        }
        value += script_.substr(at + quote, next);
        at += quote + next;
    }
    return std::nullopt;
}

std::optional<uint64_t> ScriptReader::Number() {
    size_t at = position_;
    uint64_t value = 0;
    while (at < script_.size() && script_[at] >= '0' && script_[at] <= '9') {
        // Tested before multiplying, with room for any digit, so value cannot wrap: the largest
        // number read is 18446744073709551609.
        if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
        value = value * 10 + uint64_t(script_[at] - '0');
        ++at;
    }
    if (at == position_) return std::nullopt;
    position_ = at;
    return value;
}

}  // namespace Win
