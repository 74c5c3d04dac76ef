#pragma once
// The world's doors and lift cars as the scripts reach them. A door ("Door", a game object) keeps
// its persistent state ("DoorControllerPS", from "GetDevicePS"): open, locked, sealed, disabled,
// its type (none: a door the game never opens or locks), whether it is a lift's door, and for an
// automatic door whether it closes by itself and whether its trigger holds the player. The
// scripts' game methods of both classes (script_api/doors.reds) change the state through the
// natives below; "QueueEvent" with a "DoorTriggerDelayedEvent" is how an automatic door closes
// itself. A lift car ("LiftDevice") keeps a "LiftControllerPS" of the scripts'. The host places
// them like other entities (world.h); they attach when placed. Game thread.
#include <optional>
#include <string>

#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Engine {

class Entity;
class TypeSystem;

enum class DoorType : int32_t { None = 0, Manual = 1, Automatic = 2 };

struct DoorSettings {
    DoorType type = DoorType::Manual;
    bool open = false;
    bool locked = false;
    bool sealed = false;
    bool disabled = false;
    bool liftDoor = false;
    bool closesItself = false;  // automatic doors: shuts once nobody stands in its trigger
};

struct DoorState {
    bool open = false;
    bool locked = false;
    bool sealed = false;
    bool operator==(const DoorState&) const = default;
};

// Host side. Each places the entity with the id (replacing one with the same id), attached.
Handle<Entity> PlaceDoor(EntityID id, Vector4 position, float yawDegrees, const DoorSettings& settings);
Handle<Entity> PlaceLift(EntityID id, Vector4 position, float yawDegrees);
// Whether the trigger of an automatic door holds the player (the host walks the player in and out;
// walking out lets the trigger go with the player as its activator).
void SetDoorTriggerHoldsPlayer(EntityID door, bool holds);
// The door's leaf ("Door.IsVisuallyOpen") stands otherwise than its state, as the game may stream
// a door in; the next change of the state brings it along.
void SetDoorVisualState(EntityID door, bool open);
std::optional<bool> DoorVisuallyOpen(const Entity& entity);
// The state of a door entity; none for any other entity.
std::optional<DoorState> DoorStateOf(const Entity& entity);

void RegisterDoorTypes(TypeSystem& types);

}  // namespace Engine
