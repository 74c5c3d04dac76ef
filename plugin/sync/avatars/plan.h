#pragma once
// Avatar plans: the parts the scripts want on a copy, as the text
//   entries separated by ',';
//   a mesh entry "s|g|m:component:resourceHash:meshAppearance:skinBind:chunkMask" (an 'm' entry
//   may carry one more field, its plain base mesh);
//   an extra-skeleton entry "a:component:rigHash:graphHash:parentBind:parentSlot".
// Malformed entries are dropped and the rest kept. A text over kMaxPlanText characters gives no
// parts (the caller logs it), and at most kMaxPlanParts parts are kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorel {

inline constexpr size_t kMaxPlanText = 16384;
inline constexpr size_t kMaxPlanParts = 64;

struct AvatarPlanPart {
    char kind = 0;         // 's' skinned, 'g' garment, 'm' morph target, 'a' extra skeleton
    std::string name;      // the plan's component name; the injected component is "vav_" + name
    uint64_t hash = 0;     // mesh, morph-target or rig resource
    uint64_t hash2 = 0;    // 'm': the base mesh (0 when absent); 'a': the animation graph
    std::string app;       // mesh parts: the mesh appearance
    std::string bind;      // the component to skin to or hang from
    std::string slot;      // 'a': the parent's slot
    uint64_t chunks = 0;   // mesh parts: the chunk mask
};

std::vector<AvatarPlanPart> ParseAvatarPlan(std::string_view text);

// The text cut at every separator; empty pieces and the piece after the last separator count.
std::vector<std::string_view> SplitText(std::string_view text, char separator);

// Leading decimal digits as an unsigned 64-bit number (0 without any; wraps as strtoull clamps).
uint64_t LeadingUnsigned(std::string_view text);

}  // namespace Vantorel
