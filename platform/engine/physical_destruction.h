#pragma once
// A prop's physical destruction ("entPhysicalDestructionComponent"), in the supported build's
// layout: its name at +0x20 (the component's own), its entity at +0x48 and its fractured flag at
// +0x50. The physics thread runs the engine's destruction update (address id 0xcb362205) on each
// such component of the world; a fracture that the game asked for (a hit, the script method
// "TriggerDestruction") takes effect in that update. The scripts ask "IsFractured". The game thread owns the world;
// the host runs the physics step between two world steps.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine/entity.h"

namespace Engine {

class TypeSystem;

class PhysicalDestructionComponent final : public Component {
public:
    Class* GetNativeType() override;

    // Breaks the prop at the next destruction update, as a hit does.
    void RequestFracture(float velocity);
    bool Fractured() const { return fractured != 0; }

    // --- the build's layout ---
    uint8_t reserved0_[0x48 - sizeof(Component)] = {};
    Entity* entity = nullptr;  // +0x48
    uint8_t fractured = 0;     // +0x50

    // --- the stand-in's own ---
    bool fractureRequested = false;
    float fractureVelocity = 0;
};

// A new destruction component of the name on the entity.
PhysicalDestructionComponent* AddPhysicalDestruction(Entity& entity, std::string_view name);

inline constexpr uint32_t kDestructionUpdateAddressId = 0xcb362205;
using DestructionUpdateFn = void (*)(PhysicalDestructionComponent* component, float dt);
void UpdatePhysicalDestruction(PhysicalDestructionComponent* component, float dt);

// The physics thread's step: the destruction update, through its address, on every destruction
// component of the world.
void StepDestructionPhysics(float dt);

void RegisterDestructionTypes(TypeSystem& types);

}  // namespace Engine
