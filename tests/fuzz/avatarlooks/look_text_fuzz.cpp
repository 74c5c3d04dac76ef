// Every look text goes through the look reader. It may not crash, keep more pairs than allowed,
// a key 0, or a name that is not a plain identifier.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugin/sync/avatars/look_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Vantorel::ParsedLook look = Vantorel::ParseLookText(text);
    if (look.sex != 'm' && look.sex != 'f') std::abort();
    if (look.options.size() > Vantorel::kMaxLookOptions || look.morphs.size() > Vantorel::kMaxLookMorphs) std::abort();
    for (const auto& [key, appearance] : look.options) {
        if (key == 0 || !Vantorel::IsPlainIdentifier(appearance)) std::abort();
    }
    for (const auto& [target, region] : look.morphs) {
        if (!Vantorel::IsPlainIdentifier(target) || !Vantorel::IsPlainIdentifier(region)) std::abort();
    }
    return 0;
}
