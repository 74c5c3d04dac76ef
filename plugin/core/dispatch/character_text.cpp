#include "plugin/core/dispatch/character_text.h"

#include <cmath>
#include <vector>

#include "plugin/core/dispatch/server_text.h"

namespace Vantorel::CharacterText {
namespace {

constexpr std::string_view kKick = "KICK|";
constexpr std::string_view kPage = "UI|";
constexpr std::string_view kShot = "SHOT|";
constexpr std::string_view kWatch = "WATCH|";
constexpr std::string_view kObserve = "OBSERVE|";
constexpr std::string_view kSeries = "SHOTS|";

// A field's number; a field that does not begin with one counts as 0. None when the number is
// not finite: the game must never be handed a NaN or an infinity from the server.
std::optional<float> FiniteNumber(std::string_view field) {
    float value = ServerText::ReadLeadingNumber(field).value_or(0);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

PageEvent ReadPageEvent(std::string_view rest) {
    size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return {std::string(rest), "null"};
    return {std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

Action ReadObserveTarget(std::string_view line) {
    std::vector<std::string_view> fields = ServerText::SplitFields(line);
    ObserveTarget observe;
    observe.target = fields.size() > 1 ? ServerText::ReadDecimalId(fields[1]) : 0;
    if (fields.size() < 6) return observe;
    observe.lastX = FiniteNumber(fields[3]);
    observe.lastY = FiniteNumber(fields[4]);
    observe.lastZ = FiniteNumber(fields[5]);
    if (!observe.lastX || !observe.lastY || !observe.lastZ) return Faulty{};
    return observe;
}

Action ReadShotSeries(std::string_view rest) {
    size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return ShotSeries{0, ""};
    std::optional<float> interval = FiniteNumber(rest);
    if (!interval) return Faulty{};
    return ShotSeries{*interval, ServerText::FileNamePart(rest.substr(bar + 1))};
}

Action ReadAction(std::string_view text) {
    if (text.starts_with(kPage)) return ReadPageEvent(text.substr(kPage.size()));
    if (text.starts_with(kShot)) return ShotRequest{ServerText::FileNamePart(text.substr(kShot.size()))};
    if (text.starts_with(kWatch)) return WatchSwitch{text.size() >= 7 && text[6] != '0'};
    if (text.starts_with(kObserve)) return ReadObserveTarget(text);
    if (text.starts_with(kSeries)) return ReadShotSeries(text.substr(kSeries.size()));
    return ForScripts{};
}

}  // namespace

Line ReadLine(std::string_view text) {
    Line line;
    if (text.starts_with(kKick)) line.kick = std::string(text.substr(kKick.size()));
    line.action = ReadAction(text);
    return line;
}

}  // namespace Vantorel::CharacterText
