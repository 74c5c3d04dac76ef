/*
 * Turns the look text into a sex, option pairs and morph pairs. ParseLookText cuts the text at
 * commas and each piece at colons, then picks the entry kind by field count and first field; the
 * caller tests the version with HasLookPrefix beforehand.
 */
#include "plugin/sync/avatars/look_text.h"

#include "plugin/sync/avatars/plan.h"

namespace Vantorel {

bool IsPlainIdentifier(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) return false;
    }
    return true;
}

bool HasLookPrefix(std::string_view text) { return text.size() >= 4 && text.substr(0, 4) == "L:1:"; }

ParsedLook ParseLookText(std::string_view text) {
    ParsedLook look;
    for (std::string_view piece : SplitText(text, ',')) {
        std::vector<std::string_view> f = SplitText(piece, ':');
        if (f.size() == 3 && f[0] == "L") {
            look.sex = f[2] == "f" ? 'f' : 'm';
        } else if (f.size() == 3 && f[0] == "f") {
            // A full list skips the entry instead of ending the loop, so entries of the other kind
            // are still read.
            if (look.morphs.size() >= kMaxLookMorphs) continue;
            if (!IsPlainIdentifier(f[1]) || !IsPlainIdentifier(f[2])) continue;
            look.morphs.emplace_back(std::string(f[1]), std::string(f[2]));
        } else if (f.size() == 5 && f[0] == "k") {
            // A key without leading digits reads as 0 and is dropped with the real zeros.
            uint64_t key = LeadingUnsigned(f[3]);
            if (key == 0 || look.options.size() >= kMaxLookOptions || !IsPlainIdentifier(f[4])) continue;
            look.options.emplace_back(key, std::string(f[4]));
        }
    }
    return look;
}

}  // namespace Vantorel
