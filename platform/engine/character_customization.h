#pragma once
// The local player's character-customization state ("gameuiCharacterCustomizationState"), laid
// out as the supported build keeps it: three lists of option entries at +112, +128 and +144
// (pointer, capacity, u32 count at +12). An option entry is 40 bytes: its name at +0, its
// appearance list at +8 (count at +20), its morph list at +24 (count at +36). An appearance item is
// 40 bytes (key at +24, appearance name at +32); a morph item 32 bytes (target at +16, region at
// +24). The stand-in game makes it from a description (`gamehost --customization FILE`).
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class TypeSystem;

// What the customization system tells of the option besides its names: whether it has its info,
// is editable and active, its body part (the enumeration's value) and its current index.
struct CustomizationOption {
    std::string name;
    std::vector<std::pair<uint64_t, std::string>> appearances;  // key, appearance
    std::vector<std::pair<std::string, std::string>> morphs;    // target, region
    bool info = true;
    bool editable = true;
    bool active = true;
    int32_t bodyPart = 0;
    int32_t index = -1;
};

struct CustomizationDescription {
    bool male = true;
    std::array<std::vector<CustomizationOption>, 3> groups;
};

// {"male": true|false, "groups": [[{"name", "appearances": [[key, "appearance"], ...],
// "morphs": [["target", "region"], ...], "info": true, "editable": true, "active": true,
// "bodyPart": N, "index": N}, ...], [...], [...]]}; false with a reason otherwise. Without them an
// option has its info, is editable and active, its body part is its group's number and its
// index -1.
bool ParseCustomization(const std::string& json, CustomizationDescription& out, std::string& error);

// A state laid out from the description; its names are in the name pool.
Handle<IScriptable> MakeCustomizationState(const CustomizationDescription& description);

void RegisterCustomizationTypes(TypeSystem& types);

}  // namespace Engine
