#pragma once
// Characters seated in vehicles, as the scripts seat NPCs. The mount data ("MountEventData":
// seat "slotName", parent "mountParentEntityId", "isInstant", "ignoreHLS") travels in the AI
// event "Mount" ("MountAIEvent", queued on the character: the AI seats it at the next world step),
// in the mounting facility's requests ("GameInstance.GetMountingFacility": "Mount" seats at once,
// "Unmount" lets out at once) and names the seat of the workspot system's "MountToVehicle"
// (vehicle, character, slide time, animation delay, slot component, seat, entry), which runs the
// seat's workspot on a character seated there when the slot component is "OccupantSlots";
// "UnmountFromVehicle" (vehicle, character, instant) ends it. A seated character rides its seat
// each world step. "VehicleComponent.IsMountedToVehicle" (game, object), the passenger anim-set
// overrides ("VehicleComponent.SetAnimsetOverrideForPassenger": the sets applied, 1 on a seat of
// the vehicle) and the vehicle's "IsDestroyed" and "GetCurrentSpeed" answer the scripts.
// Cars have the seats "seat_front_left", "seat_front_right", "seat_back_left", "seat_back_right";
// a vehicle's slot component "OccupantSlots", where it has one, names the seats it has, and only
// those can be taken. The local player's requests ("isInstant" false: animated) seat him at the
// next world step, instant ones at once; each seat he takes or leaves through the facility comes
// to him as the game's "OnMountingEvent" (its "request" carries the mount data with the seat) or
// "OnUnmountingEvent", raised at the next frame's start (entity_events.h). Game thread.
#include <optional>
#include <string>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Engine {

class GameInstance;
class TypeSystem;

inline constexpr const char* kOccupantSlots = "OccupantSlots";

struct SeatTaken {
    EntityID vehicle{};
    std::string seat;
    bool workspot = false;  // the seat's workspot runs
};

// The seat a character sits in; none on foot.
std::optional<SeatTaken> SeatOf(const Entity& character);
// Gives a vehicle the slot component "OccupantSlots" with the four seats of a car.
void AddOccupantSlots(Entity& vehicle);
// Host side: seats the character (or lets it out) at once, without any event; false when the
// vehicle, the seat or the character is missing or the seat is taken.
bool SeatCharacter(const Handle<Entity>& character, EntityID vehicle, CName seat);
void UnseatCharacter(const Entity& character);
// Host side: the player's mounting event for the seat of the vehicle, as the game raises it.
Handle<IScriptable> NewMountingEvent(EntityID vehicle, CName seat);
// Host side: whether the AI carries out "Mount" events (true by default); tests make seats fail.
void SetAIMountsTake(bool take);
// Host side: the vehicle is a wreck from now on (or not).
void SetVehicleDestroyed(const Handle<Entity>& vehicle, bool destroyed);
// One world step: AI mounts due, then every seated character placed on its seat; characters or
// vehicles gone leave their seats.
void StepSeats();

// Engine side: after the vehicle classes; a new game instance starts with nobody seated.
void RegisterVehicleSeatTypes(TypeSystem& types);
void CreateVehicleSeatSystems(GameInstance& instance);

}  // namespace Engine
