/*
 * Reads avatar plans into parts, and supplies the splitting and number reading that the look text
 * parser shares. ParseAvatarPlan cuts entries at commas and fields at colons, then fills a part
 * according to the entry's kind.
 */
#include "plugin/sync/avatars/plan.h"

#include <limits>

namespace Vantorel {
namespace {

bool IsMeshKind(std::string_view kind) { return kind == "s" || kind == "g" || kind == "m"; }

}  // namespace

// The pieces are views into the text, which must outlive them. There is at least one piece even
// for an empty text, so callers may read the first without a check.
std::vector<std::string_view> SplitText(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

uint64_t LeadingUnsigned(std::string_view text) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        auto digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, so the value can't overflow: after 1844674407370955161 a
        // digit 5 still fits and gives the maximum, while a 6 returns it by saturation.
        if (value > (kMax - digit) / 10) return kMax;  // as the standard conversion saturates
        value = value * 10 + digit;
    }
    return value;
}

std::vector<AvatarPlanPart> ParseAvatarPlan(std::string_view text) {
    std::vector<AvatarPlanPart> parts;
    if (text.size() > kMaxPlanText) return parts;
    for (std::string_view piece : SplitText(text, ',')) {
        if (parts.size() >= kMaxPlanParts) break;
        std::vector<std::string_view> f = SplitText(piece, ':');
        if (f[0].size() != 1 || f.size() < 6) continue;
        AvatarPlanPart part;
        part.kind = f[0][0];
        part.name = f[1];
        part.hash = LeadingUnsigned(f[2]);
        if (IsMeshKind(f[0])) {
            part.app = f[3];
            part.bind = f[4];
            part.chunks = LeadingUnsigned(f[5]);
            if (f.size() >= 7) part.hash2 = LeadingUnsigned(f[6]);
            // A mesh part without a resource is dropped here, whereas an extra skeleton is kept
            // even with both hashes 0.
            if (part.hash != 0) parts.push_back(std::move(part));
        } else if (f[0] == "a") {
            part.hash2 = LeadingUnsigned(f[3]);
            part.bind = f[4];
            part.slot = f[5];
            parts.push_back(std::move(part));
        }
    }
    return parts;
}

}  // namespace Vantorel
