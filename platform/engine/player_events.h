#pragma once
// The events the game hands to the local player's script hooks: getting into or out of a
// mountable object (with the relationship to it), a projectile's shoot event and a hit. The
// game makes them; the stand-in game's control surface raises them for tests. Each is a kind of
// the engine's event ("redEvent", "Event" to the scripts), the class of what entities take
// through "QueueEvent" (entity_events.h).
#include <cstdint>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

// The engine's numbering of the relationship's parts ("gameMountingObjectType" and
// "gameMountingRelationshipType" to the scripts, which read the relationship as
// "MountingRelationship").
inline constexpr int32_t kMountableVehicle = 1;   // the other object is a vehicle
inline constexpr int32_t kRelationshipMount = 0;  // the player sits in (or on) it: it is the parent

struct MountingRelationship {
    int32_t otherMountableType = kMountableVehicle;
    int32_t relationshipType = kRelationshipMount;
    WeakHandle<IScriptable> otherObject;
};

// An event of no kind of its own; the scripts' own events extend it.
class BaseEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
};

class MountingEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
    MountingRelationship relationship;
    Handle<IScriptable> request;  // the mounting request ("MountingRequest"), whose data names the seat
};

class UnmountingEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
    MountingRelationship relationship;
};

class ProjectileShootEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
    Vector4 startPoint{0, 0, 0, 1};
    float charge = 0;
};

// The record of the attack that a hit event refers to.
struct AttackRecord {
    int32_t attackType = 0;
};

class HitEvent final : public IScriptable {
public:
    Class* GetNativeType() override;
    AttackRecord* attack = nullptr;  // not owned
    // What the scripts read of the hit (hit_attacks.h).
    Handle<IScriptable> attackData;
    Vector4 hitPosition{0, 0, 0, 1};
    Handle<IScriptable> target;
};

// Registers the event classes under their engine names; the engine's start calls it once.
void RegisterPlayerEvents(TypeSystem& types);

}  // namespace Engine
