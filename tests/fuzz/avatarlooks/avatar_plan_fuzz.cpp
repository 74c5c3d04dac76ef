// Every plan text goes through the plan reader. It may not crash, keep more parts than allowed,
// take parts from an overlong text, or keep a mesh part without its resource.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugin/sync/avatars/plan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parts = Vantorel::ParseAvatarPlan(text);
    if (parts.size() > Vantorel::kMaxPlanParts) std::abort();
    if (size > Vantorel::kMaxPlanText && !parts.empty()) std::abort();
    for (const Vantorel::AvatarPlanPart& part : parts) {
        bool mesh = part.kind == 's' || part.kind == 'g' || part.kind == 'm';
        if (!mesh && part.kind != 'a') std::abort();
        if (mesh && part.hash == 0) std::abort();
        if (part.kind == 'a' && part.chunks != 0) std::abort();
    }
    return 0;
}
