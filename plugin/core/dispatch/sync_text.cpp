/*
 * Turns one sync text line into a typed Line and decides whether the scripts get it as well.
 * ReadLine picks a reader by the line's prefix, and the readers split fields and take numbers with
 * the ServerText helpers. The results hold plain values and no views, so they may outlive the
 * text.
 */
#include "plugin/core/dispatch/sync_text.h"

#include <cmath>
#include <vector>

#include "plugin/core/dispatch/server_text.h"

namespace Vantorel::SyncText {
namespace {

constexpr std::string_view kWorldCar = "WV|";
constexpr std::string_view kMount = "MOUNT|";
constexpr std::string_view kUnmount = "UNMOUNT|";
constexpr std::string_view kPush = "WVPUSH|";
constexpr std::string_view kTraversal = "TRV|";
constexpr std::string_view kProfile = "PROFILE|";

// A decimal u32 as far as the digits go; 0 without digits or beyond 32 bits.
uint32_t ReadDecimalU32(std::string_view text) {
    uint64_t value = ServerText::ReadDecimalId(text);
    return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

// The line must start with "WV|": that bar is what makes fields[1] exist, empty for a bare "WV|",
// which reads as car 0.
WorldCar ReadWorldCar(std::string_view line) {
    std::vector<std::string_view> fields = ServerText::SplitFields(line);
    WorldCar car;
    car.car = ServerText::ReadDecimalId(fields[1]);
    if (fields.size() >= 8) car.ownerEpoch = ReadDecimalU32(fields[7]);
    if (fields.size() >= 6) car.traffic = fields[5] == "traffic";
    return car;
}

// The next number, and the bar right after it when one must follow, as "%f|" reads them.
std::optional<float> TakeNumber(std::string_view& rest, bool barFollows) {
    size_t length = 0;
    std::optional<float> value = ServerText::ReadLeadingNumber(rest, &length);
    if (!value) return std::nullopt;
    rest.remove_prefix(length);
    if (!barFollows) return value;
    // In "1x|2" the number ends at 'x', not at a bar, so the push counts as unread.
    if (!rest.starts_with('|')) return std::nullopt;
    rest.remove_prefix(1);
    return value;
}

// "id|x|y|z" (anything may follow z).
Line ReadPush(std::string_view rest) {
    size_t digits = 0;
    std::optional<uint64_t> car = ServerText::ReadRequiredId(rest, &digits);
    if (!car || !rest.substr(digits).starts_with('|')) return UnreadPush{};
    rest.remove_prefix(digits + 1);
    std::optional<float> x = TakeNumber(rest, true);
    // Each number is tried only after the one before it was read, so a set z means x and y are set
    // too and may be dereferenced below.
    std::optional<float> y = x ? TakeNumber(rest, true) : std::nullopt;
    std::optional<float> z = y ? TakeNumber(rest, false) : std::nullopt;
    if (!z) return UnreadPush{};
    if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z)) return Faulty{};
    return CarPush{*car, *x, *y, *z};
}

Line ReadProfile(std::string_view line) {
    std::string_view rest = line.substr(kProfile.size());
    size_t bar = rest.find('|');
    // Covers "17", without a bar, and "17|", where nothing follows the bar; past this check
    // rest[bar + 1] is within the text.
    if (bar == std::string_view::npos || bar + 1 == rest.size()) return ForScripts{};
    Profile profile;
    profile.player = ServerText::ReadDecimalId(rest.substr(0, bar));
    profile.sex = rest[bar + 1] == 'f' ? 'f' : 'm';
    profile.w0 = line.substr(line.rfind('|') + 1) == "W0";
    return profile;
}

}  // namespace

// Prefixes include their bar and match case exactly, so "WVPUSH|" is not taken for "WV|" and the
// order of the checks does not matter.
Line ReadLine(std::string_view text) {
    if (text.starts_with(kWorldCar)) return ReadWorldCar(text);
    if (text.starts_with(kMount)) return Mounting{ServerText::ReadDecimalId(text.substr(kMount.size())), true};
    if (text.starts_with(kUnmount)) return Mounting{ServerText::ReadDecimalId(text.substr(kUnmount.size())), false};
    if (text.starts_with(kPush)) return ReadPush(text.substr(kPush.size()));
    if (text.starts_with(kTraversal)) return Traversal{};
    if (text.starts_with(kProfile)) return ReadProfile(text);
    return ForScripts{};
}

// Lists the kinds held back, so a kind newly added to Line goes to the scripts unless it is named
// here.
bool GoesToScripts(const Line& line) {
    return !std::holds_alternative<CarPush>(line) && !std::holds_alternative<UnreadPush>(line) &&
           !std::holds_alternative<Faulty>(line) && !std::holds_alternative<Traversal>(line);
}

}  // namespace Vantorel::SyncText
