/*
 * Cuts, searches, replaces and splits strings, and turns numbers into text and back. Positions and
 * counts are in bytes, so a cut can fall inside a UTF-8 character, and only ASCII letters change
 * case. Counts out of range are clamped and text that holds no number reads as 0, so callers get a
 * value and not an error. The process's locale doesn't affect the numbers: the C library calls
 * that depend on one are given CLocale.
 */
#include "platform/scriptvm/text_functions.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ScriptVM::Text {
namespace {

size_t Clamp(int64_t value, size_t limit) {
    // Negative values must go first: cast to unsigned, -1 would be huge and come out as the limit.
    if (value <= 0) return 0;
    return static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(value), limit));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

locale_t CLocale() {
    // Made once, on first use, and kept for the life of the process.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::string Left(std::string_view s, int64_t count) { return std::string(s.substr(0, Clamp(count, s.size()))); }

std::string Right(std::string_view s, int64_t count) {
    size_t n = Clamp(count, s.size());
    return std::string(s.substr(s.size() - n));
}

// The count is clamped to what is left after the start: for "abcde", start 3 and count 10 give
// "de", and start 9 gives an empty string. A negative start counts as 0 without shortening the
// count.
std::string Mid(std::string_view s, int64_t start, int64_t count) {
    size_t from = Clamp(start, s.size());
    return std::string(s.substr(from, Clamp(count, s.size() - from)));
}

int32_t FindFirst(std::string_view s, std::string_view part) {
    size_t at = s.find(part);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

std::string ReplaceFirst(std::string_view s, std::string_view what, std::string_view with) {
    // An empty `what` would be found at 0 and put `with` in front, so it counts as not found.
    size_t at = what.empty() ? std::string_view::npos : s.find(what);
    if (at == std::string_view::npos) return std::string(s);
    return std::string(s.substr(0, at)) + std::string(with) + std::string(s.substr(at + what.size()));
}

std::string ReplaceAll(std::string_view s, std::string_view what, std::string_view with) {
    // An empty `what` would match without moving `from` on, and the loop would never end.
    if (what.empty()) return std::string(s);
    std::string out;
    size_t from = 0;
    for (size_t at = s.find(what); at != std::string_view::npos; at = s.find(what, from)) {
        out.append(s.substr(from, at - from));
        out.append(with);
        // The search goes on in `s` behind the match, so inserted text isn't searched again: "aa"
        // with "a" replaced by "aa" gives "aaaa".
        from = at + what.size();
    }
    out.append(s.substr(from));
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::vector<std::string> Split(std::string_view s, std::string_view separator) {
    if (separator.empty()) return {std::string(s)};
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t at = s.find(separator); at != std::string_view::npos; at = s.find(separator, from)) {
        fields.emplace_back(s.substr(from, at - from));
        from = at + separator.size();
    }
    // The rest is a field even when empty, so there is one more field than separators: "a,,b,"
    // gives "a", "", "b" and "".
    fields.emplace_back(s.substr(from));
    return fields;
}

int32_t ToInt(std::string_view s) {
    size_t at = 0;
    while (at < s.size() && IsBlank(s[at])) ++at;
    bool negative = false;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) negative = s[at++] == '-';
    int64_t value = 0;
    // Negated in 64 bits, since 2147483648 doesn't fit an int32_t.
    const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()} : std::numeric_limits<int32_t>::max();
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at) {
        // Capping at each digit keeps the product far inside 64 bits however long the text is:
        // "99999999999" ends as 2147483647.
        value = std::min(value * 10 + (s[at] - '0'), limit);
    }
    return static_cast<int32_t>(negative ? -value : value);
}

float ToFloat(const std::string& s) { return strtof_l(s.c_str(), nullptr, CLocale()); }

std::string IntText(int64_t value) { return std::to_string(value); }

uint64_t ToUint64(std::string_view s) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    // Stricter than ToInt: a sign, a blank, trailing text or a number too large gives 0, so "12x"
    // is 0 here and 12 there.
    bool whole = !s.empty() && s[0] != '-' && s[0] != '+' && error == std::errc() && end == s.data() + s.size();
    return whole ? value : 0;
}

std::string UintText(uint64_t value) { return std::to_string(value); }

std::string FloatText(float value) {
    if (std::isnan(value)) return "nan";
    char text[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same float.
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

// Kept apart from FloatText because the shortest text depends on the type: 0.1f is "0.1", but
// widened to double it is "0.10000000149011612".
std::string DoubleText(double value) {
    if (std::isnan(value)) return "nan";
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

std::string FloatTextWithDecimals(float value, int64_t decimals) {
    if (std::isnan(value)) return "nan";
    int places = static_cast<int>(std::clamp<int64_t>(decimals, 0, 64));
    // The largest float has 39 digits before the point; with sign, point, 64 decimals and the
    // terminator that makes 106.
    char text[512];
    // The decimal point is the C locale's, whatever the process chose.
    locale_t previous = uselocale(CLocale());
    std::snprintf(text, sizeof text, "%.*f", places, static_cast<double>(value));
    // uselocale acts on the calling thread alone, which gets its earlier locale back here.
    uselocale(previous);
    return text;
}

}  // namespace ScriptVM::Text
