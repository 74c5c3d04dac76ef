/*
 * Turns version text into numbers that can be compared, and into a file name. A comparison drops
 * the remote's "v", splits both texts at the dots and hands part after part to the number reader,
 * which trims it and picks the hexadecimal or the decimal path. Nothing is kept between calls, and
 * a part that cannot be read ends as 0 rather than as an error.
 */
#include "launcher/game/update_version.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "launcher/app/ascii.h"
#include "launcher/app/json_values.h"

namespace update {
namespace {

double hexadecimal(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars also reports success after a readable prefix, so the end pointer must have
    // reached the last digit: "1g" stops at "g" and gives 0.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 0;
    return double(value);
}

double decimal(std::string_view text) {
    // One leading "+" is allowed, as a sign of its own.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes no "+" but does take "-", so without this check "+-5" would read as -5.
        if (text.empty() || text.front() == '+' || text.front() == '-') return 0;
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || std::isnan(value)) return 0;
    return value;
}

std::vector<std::string> split_parts(std::string_view version) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dot; (dot = version.find('.', start)) != std::string_view::npos; start = dot + 1) {
        parts.emplace_back(version.substr(start, dot - start));
    }
    // The rest after the last dot is a part even when empty, so "" gives one part and "1." gives
    // two.
    parts.emplace_back(version.substr(start));
    return parts;
}

std::optional<std::string> part_at(const std::vector<std::string>& parts, std::size_t index) {
    return index < parts.size() ? std::optional<std::string>(parts[index]) : std::nullopt;
}

}  // namespace

double parse_version_part(const std::optional<std::string>& part) {
    if (!part) return 0;
    std::string_view text = util::trim_ascii_space(*part);
    if (text.empty()) return 0;
    // A bare "0x" is too short for this branch; the decimal reader stops at its "x" and gives 0.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return hexadecimal(text.substr(2));
    return decimal(text);
}

std::string version_or_undefined(const util::Json& manifest) {
    const util::Json* version = util::json_find(manifest, "version");
    return version == nullptr ? "undefined" : util::json_to_text(*version);
}

std::string without_leading_v(std::string_view version) {
    return std::string(version.starts_with('v') ? version.substr(1) : version);
}

bool is_newer_version(std::string_view remote, std::string_view local) {
    std::vector<std::string> remote_parts = split_parts(without_leading_v(remote));
    std::vector<std::string> local_parts = split_parts(local);
    for (std::size_t i = 0; i < 3; ++i) {
        double r = parse_version_part(part_at(remote_parts, i));
        double l = parse_version_part(part_at(local_parts, i));
        // "1.1" beats "1.0.74" at i = 1 with 1 > 0, and the third parts are not looked at.
        if (r != l) return r > l;
    }
    return false;
}

std::string setup_file_name(std::string_view version) {
    std::string kept;
    for (char c : version) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (letter || digit || c == '.' || c == '_') kept += c;
    }
    return "VantorelVovezazidER-Setup-" + kept + ".exe";
}

}  // namespace update
