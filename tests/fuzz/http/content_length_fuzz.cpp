// Any Content-Length value from a server: a length is given only for plain decimal digits (a "+"
// before them, blanks around them), is exactly their number, and is given for every such number
// of up to 19 digits.
#include <cstdlib>
#include <string>

#include "launcher/app/http.h"
#include "tests/fuzz/support/fuzz_input.h"

namespace {

// The digits of the value without its blanks, its "+" and its leading zeros; none for any other text.
std::optional<std::string_view> Digits(std::string_view value) {
    size_t first = value.find_first_not_of(" \t");
    size_t last = value.find_last_not_of(" \t\r\n");
    if (first == std::string_view::npos || last == std::string_view::npos || last < first) return std::nullopt;
    value = value.substr(first, last - first + 1);
    if (value.starts_with('+')) value.remove_prefix(1);
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    size_t significant = value.find_first_not_of('0');
    return significant == std::string_view::npos ? value.substr(value.size() - 1) : value.substr(significant);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view value = FuzzInput::Text(data, size);
    std::optional<std::uint64_t> length = net::parse_content_length(value);
    std::optional<std::string_view> digits = Digits(value);
    if (length && (!digits || std::to_string(*length) != *digits)) std::abort();
    if (!length && digits && digits->size() <= 19) std::abort();
    return 0;
}
