#pragma once
// A game object's slots ("entSlotComponent", "SlotComponent" to the scripts, from
// "GameObject.GetSlotComponent"; null for an object without one): named points of its body in
// the object's own space (X right, Y forward, Z up, metres from its feet). "GetSlotWorldPosition"
// places a slot with the object's position and orientation (W 1); a slot it lacks gives zero
// with W 0. The stand-in's characters have the slots of a standing body below. Game thread.
#include <map>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

class SlotComponent final : public Component {
public:
    Class* GetNativeType() override;

    WeakHandle<Entity> owner;  // a script may keep the component longer than its owner lives
    std::map<uint64_t, Vector4> slots;  // by name hash, in the owner's space
};

// Gives the entity (held by a handle) the stand-in body's slots: "Head" (0, 0, 1.7), "LeftHand"
// (-0.3, 0.2, 1), "RightHand" (0.3, 0.2, 1), "LeftFoot" (-0.1, 0, 0.05), "RightFoot" (0.1, 0, 0.05).
void AddBodySlots(Entity& entity);

void RegisterSlotTypes(TypeSystem& types);

}  // namespace Engine
