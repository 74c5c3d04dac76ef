#pragma once
// The game's systems around the local player, as scripts reach them through the game instance:
// the player system ("cpPlayerSystem", "GetLocalPlayerControlledGameObject") and the
// teleportation facility ("TeleportationFacility" from "GameInstance.GetTeleportationFacility",
// "Teleport" with a position and Euler angles). A game object's "IsPlayer" is true for the
// local player's puppet only; vehicles give their record through "GetRecordID". Every game
// instance gets both systems when it is created; the live entities by id are world.h's, the
// rotation conventions rotations.h's.
//
// The functions below are the host's control surface (the stand-in game, tests), game thread
// only; without a current game instance they do nothing and find nothing.
#include <cstdint>
#include <vector>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/rotations.h"
#include "platform/engine/value_types.h"
#include "platform/engine/vehicle_deformation.h"
#include "platform/engine/vehicle_motion.h"
#include "platform/engine/vehicle_wheels.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// A character's body ("gamePuppet"; "ScriptedPuppet" to the scripts' own code).
class Puppet : public GameObject {
public:
    Class* GetNativeType() override;
    bool dead = false;
    uint8_t switchedOff = 0;  // the parts switched off (body_switches.h)
};

// The local player ("PlayerPuppet").
class PlayerPuppet final : public Puppet {
public:
    Class* GetNativeType() override;
    Handle<IScriptable> rightHand;  // the weapon held (held_weapons.h); null for an empty hand
};

// Any other character, as the dynamic entity system spawns one from a character record
// ("NPCPuppet").
class NPCPuppet final : public Puppet {
public:
    Class* GetNativeType() override;
};

// A car or a bike ("vehicleBaseObject"), made from its game record (its own "record"); one on
// wheels is a "vehicleWheeledBaseObject".
class VehicleObject final : public GameObject {
public:
    VehicleObject();
    ~VehicleObject() override;
    Class* GetNativeType() override;

    // --- the build's layout ---
    uint8_t reserved4_[0x260 - sizeof(GameObject)] = {};
    uint32_t mask = 0;  // +0x260
    uint8_t reserved5_[0x278 - 0x264] = {};
    float steeringInput = 0;  // +0x278, -1 (left) to 1
    uint8_t reserved6_[0x2D0 - 0x27C] = {};
    WheelPhysics* wheelPhysics = nullptr;  // +0x2D0, its own, pointing back to it
    uint8_t reserved7_[0x620 - 0x2D8] = {};
    VehicleDeformation* deformation = nullptr;  // +0x620, its own, pointing back to it

    // --- the stand-in's own ---
    float rpm = 0;  // the engine speed its blackboard shows
    bool wheeled = true;
    std::vector<CName> detachedParts;  // vehicle_damage.h
    uint32_t brokenTires = 0;          // bit i: tire i is flat
    std::vector<CName> brokenGlass;    // vehicle_glass.h: the broken panes' components
    uint32_t repairs = 0;              // vehicle_repair.h: repair events taken
    VehicleMotion motion;
};

// The local player enters the world (replacing an earlier one) as a live entity: it attaches
// (world.h), then the scriptable systems hear of it (script_systems.h).
Handle<PlayerPuppet> SpawnLocalPlayer(EntityID id, Vector4 position, float yawDegrees = 0);
Handle<PlayerPuppet> LocalPlayer();
// The local player leaves the world (a loading screen): the player system has none.
void RemoveLocalPlayer();
// How many teleports the facility made since the game instance was created.
uint64_t TeleportCount();

// Engine side: the classes (once, at the engine's start) and a new instance's systems.
void RegisterWorldTypes(TypeSystem& types);
void CreateWorldSystems(GameInstance& instance);

}  // namespace Engine
