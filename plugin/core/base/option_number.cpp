#include "plugin/core/base/option_number.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace Vantorel {
namespace {

constexpr long kExponentCap = 1000000;  // far beyond any double; keeps the sum from overflowing

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "0x" followed by a hexadecimal digit, or by a point and one: the prefix from_chars leaves to us.
bool StartsHexNumber(std::string_view text) {
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    return IsHexDigit(text[2]) || (text[2] == '.' && text.size() > 3 && IsHexDigit(text[3]));
}

long ReadExponent(std::string_view text) {
    size_t i = 0;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = std::min(value * 10 + (text[i] - '0'), kExponentCap);
    return negative ? -value : value;
}

// Where the number's first significant digit stands, in powers of two (hexadecimal) or ten,
// after its exponent: above 0 for a number that a double cannot hold because it is too large.
long Magnitude(std::string_view number, bool hex) {
    auto isDigit = hex ? IsHexDigit : IsDigit;
    long lead = 0;
    bool significant = false;
    size_t i = 0;
    for (; i < number.size() && isDigit(number[i]); ++i) {
        significant = significant || number[i] != '0';
        if (significant) ++lead;
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && isDigit(number[i]); ++i) {
            if (!significant && number[i] == '0') --lead;
            significant = significant || number[i] != '0';
        }
    }
    long exponent = i < number.size() ? ReadExponent(number.substr(i + 1)) : 0;
    return (hex ? lead * 4 : lead) + exponent;
}

double ParseUnsigned(std::string_view text) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return 0;
    bool hex = StartsHexNumber(text);
    std::string_view number = hex ? text.substr(2) : text;
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                        hex ? std::chars_format::hex : std::chars_format::general);
    if (error == std::errc::invalid_argument) return 0;
    if (error == std::errc::result_out_of_range) {
        std::string_view matched(number.data(), static_cast<size_t>(end - number.data()));
        return Magnitude(matched, hex) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

}  // namespace

double ParseOptionNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    double value = ParseUnsigned(text);
    return negative ? -value : value;
}

}  // namespace Vantorel
