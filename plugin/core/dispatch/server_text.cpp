/*
 * Parses numbers and fields from the start of a text and strips characters that must not reach a
 * log or a file name. Number reading rests on std::from_chars, which ignores the locale and needs
 * no terminating zero, so views into a longer line work. SplitFields returns views too, which are
 * valid only as long as the text they were cut from.
 */
#include "plugin/core/dispatch/server_text.h"

#include <charconv>
#include <limits>

namespace Vantorel::ServerText {
namespace {

bool IsControl(char c) {
    // Where char is signed, UTF-8 bytes are negative and would pass as below 0x20; as unsigned,
    // 0xD0 is 208 and is kept.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

size_t LeadingDigits(std::string_view text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    return digits;
}

}  // namespace

uint64_t ReadDecimalId(std::string_view text) { return ReadRequiredId(text).value_or(0); }

std::optional<uint64_t> ReadRequiredId(std::string_view text, size_t* length) {
    size_t digits = LeadingDigits(text);
    if (length) *length = digits;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
    // from_chars also fails when the digits exceed 64 bits; length has been set by then.
    if (digits == 0 || error != std::errc()) return std::nullopt;
    return value;
}

std::optional<float> ReadLeadingNumber(std::string_view text, size_t* length) {
    const char* start = text.data();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.starts_with('+')) text.remove_prefix(1);
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Measured from the original start, so skipped blanks and the '+' count: " +1e1" gives 5.
    if (length) *length = static_cast<size_t>(end - start);
    if (error == std::errc::result_out_of_range) return std::numeric_limits<float>::infinity();
    if (error != std::errc()) return std::nullopt;
    return value;
}

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return fields;
        // After a final bar, start equals the size, and the next round adds the empty last field.
        start = bar + 1;
    }
}

std::string WithoutControlCharacters(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (!IsControl(c)) kept.push_back(c);
    }
    return kept;
}

std::string FileNamePart(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        // Separators go before the search for "..", since dropping a character can bring two dots
        // together.
        if (IsControl(c) || c == '/' || c == '\\') continue;
        kept.push_back(c);
    }
    // Removing one ".." can join two dots into another; repeat until none is left.
    for (size_t at = kept.find(".."); at != std::string::npos; at = kept.find("..")) kept.erase(at, 2);
    return kept;
}

}  // namespace Vantorel::ServerText
