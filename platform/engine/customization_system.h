#pragma once
// The character customization system ("gameuiCharacterCustomizationSystem", the scripts'
// "CharacterCustomizationSystem", from "GameInstance.GetCharacterCustomizationSystem"): the
// player's finished customization state ("GetState", null before the player was customized, see
// character_customization.h), its body gender ("IsMale") and the options of its three groups
// ("GetOptions" (group): 0 head, 1 body, 2 arms; none for another group), and those of the groups
// asked for, in group order ("GetUnitedOptions" (head, body, arms)). An option
// ("CharacterCustomizationOption") is an appearance option, whose names are the definitions of
// its customization resource, or a morph option, whose names are its morphs; "GetCurrentIndex"
// is the chosen name's index, -1 for none. Its fields tell its info ("info", null for an option
// without, else with its "name"), whether it is "editable" and active ("isActive") and its body
// part ("bodyPart"). "ApplyChangeToOption" (option, index) chooses another of its names: the
// option and every later read of it answer the new index; an index beyond its names changes
// nothing. "CancelFinalizedStateUpdate" keeps the player as he is: this machine builds no body, so
// it is only counted. Each game instance has its own. Game thread.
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
    bool info = true;
    bool editable = true;
    bool active = true;
    int32_t bodyPart = 0;
};

struct PlayerCustomization {
    Handle<IScriptable> state;
    bool male = true;
    std::array<std::vector<CustomizationChoice>, 3> options;
};

struct CustomizationDescription;

// Host side: what the current game instance's system answers; nothing without one.
void SetPlayerCustomization(const PlayerCustomization& customization);
// What the system answers of a described customization (`gamehost --customization`): its state,
// and each option an appearance option when it lists appearances, else a morph option.
PlayerCustomization CustomizationOf(const CustomizationDescription& description);
// How many times the scripts cancelled the finalized-state update.
int32_t FinalizedStateUpdatesCancelled();
// The options as the system holds them now, with the indexes chosen since.
std::array<std::vector<CustomizationChoice>, 3> PlayerCustomizationChoices();

void RegisterCustomizationSystemTypes(TypeSystem& types);
void CreateCustomizationSystem(GameInstance& instance);

}  // namespace Engine
