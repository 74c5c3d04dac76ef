#include "plugin/core/character_text.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace Vantorel::CharacterText {
namespace {

constexpr std::string_view kKick = "KICK|";
constexpr std::string_view kPage = "UI|";
constexpr std::string_view kShot = "SHOT|";
constexpr std::string_view kWatch = "WATCH|";
constexpr std::string_view kObserve = "OBSERVE|";
constexpr std::string_view kSeries = "SHOTS|";

// The decimal number at the start of the text, as far as it reads, independent of the
// process's locale. A text without one, or a value that is not finite, gives 0: the game must
// never be handed a NaN or an infinity from the server.
float ReadLeadingFloat(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.starts_with('+')) text.remove_prefix(1);
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

PageEvent ReadPageEvent(std::string_view rest) {
    size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return {std::string(rest), "null"};
    return {std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

ObserveTarget ReadObserveTarget(std::string_view line) {
    std::vector<std::string_view> fields = SplitFields(line);
    ObserveTarget observe;
    observe.target = fields.size() > 1 ? ReadDecimalId(fields[1]) : 0;
    if (fields.size() >= 6) {
        observe.lastX = ReadLeadingFloat(fields[3]);
        observe.lastY = ReadLeadingFloat(fields[4]);
        observe.lastZ = ReadLeadingFloat(fields[5]);
    }
    return observe;
}

ShotSeries ReadShotSeries(std::string_view rest) {
    size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return {0, ""};
    return {ReadLeadingFloat(rest), std::string(rest.substr(bar + 1))};
}

Action ReadAction(std::string_view text) {
    if (text.starts_with(kPage)) return ReadPageEvent(text.substr(kPage.size()));
    if (text.starts_with(kShot)) return ShotRequest{std::string(text.substr(kShot.size()))};
    if (text.starts_with(kWatch)) return WatchSwitch{text.size() >= 7 && text[6] != '0'};
    if (text.starts_with(kObserve)) return ReadObserveTarget(text);
    if (text.starts_with(kSeries)) return ReadShotSeries(text.substr(kSeries.size()));
    return ForScripts{};
}

}  // namespace

uint64_t ReadDecimalId(std::string_view text) {
    uint64_t value = 0;
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
    return error == std::errc() ? value : 0;
}

Line ReadLine(std::string_view text) {
    Line line;
    if (text.starts_with(kKick)) line.kick = std::string(text.substr(kKick.size()));
    line.action = ReadAction(text);
    return line;
}

}  // namespace Vantorel::CharacterText
