#pragma once
// The character customization system ("gameuiCharacterCustomizationSystem", the scripts'
// "CharacterCustomizationSystem", from "GameInstance.GetCharacterCustomizationSystem"): the
// player's finished customization state ("GetState", null before the player was customized, see
// character_customization.h), its body gender ("IsMale") and the options of its three groups
// ("GetOptions" (group): 0 head, 1 body, 2 arms; none for another group). An option
// ("CharacterCustomizationOption") is an appearance option, whose names are the definitions of
// its customization resource, or a morph option, whose names are its morphs; "GetCurrentIndex"
// is the chosen name's index, -1 for none. Each game instance has its own. Game thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class GameInstance;
class TypeSystem;

struct CustomizationChoice {
    std::string name;
    bool morph = false;
    uint64_t resource = 0;  // appearance options: the customization resource's path hash
    std::vector<std::string> names;
    int32_t current = -1;
};

struct PlayerCustomization {
    Handle<IScriptable> state;
    bool male = true;
    std::array<std::vector<CustomizationChoice>, 3> options;
};

// Host side: what the current game instance's system answers; nothing without one.
void SetPlayerCustomization(const PlayerCustomization& customization);

void RegisterCustomizationSystemTypes(TypeSystem& types);
void CreateCustomizationSystem(GameInstance& instance);

}  // namespace Engine
