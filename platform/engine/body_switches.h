#pragma once
// Bodies kept out of the world's way: a puppet's parts that the game lets scripts switch off one
// by one ("EnableCollision", "EnableAICollider", "EnableHitShapes", "EnableTargeting",
// "EnableRepellers", "EnableColliders", "ShowNamePlate" on "ScriptedPuppet", each with on or off),
// and an entity's meshes hidden for now ("TemporaryHide" (hide) and "IsTemporarilyHidden" on
// "Entity"), as the third-person camera hides the player's own body and weapon behind its double.
// Game thread.
#include <cstdint>

namespace Engine {

class TypeSystem;

// The parts of a puppet that can be switched off, as bits of Puppet::switchedOff.
enum BodySwitch : uint8_t {
    kBodyCollision = 1,
    kBodyAICollider = 2,
    kBodyHitShapes = 4,
    kBodyTargeting = 8,
    kBodyRepellers = 16,
    kBodyColliders = 32,
    kBodyNamePlate = 64,
};

void RegisterBodySwitchFunctions(TypeSystem& types);

}  // namespace Engine
