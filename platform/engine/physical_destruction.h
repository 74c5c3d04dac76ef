#pragma once
// A prop's physical destruction ("entPhysicalDestructionComponent"), in the supported build's
// layout: its name at +0x20 (the component's own), its entity at +0x48 and its fractured flag at
// +0x50. The physics thread runs the engine's destruction update (address id 0xcb362205) on each
// such component of the world; a fracture that the game asked for (a hit, the script method
// "TriggerDestruction") takes effect in that update. The scripts ask "IsFractured". The game
// thread owns the world: it hands the physics thread the world's destruction components, held,
// and the thread updates them beside the game thread (physics_thread.h).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"

namespace Engine {

class TypeSystem;

class PhysicalDestructionComponent final : public Component {
public:
    Class* GetNativeType() override;

    // Breaks the prop at the next destruction update, as a hit does.
    void RequestFracture(float velocity);
    // Any thread.
    bool Fractured() const { return std::atomic_ref(const_cast<uint8_t&>(fractured)).load() != 0; }

    // --- the build's layout ---
    uint8_t reserved0_[0x48 - sizeof(Component)] = {};
    Entity* entity = nullptr;  // +0x48
    uint8_t fractured = 0;     // +0x50

    // --- the stand-in's own ---
    std::atomic<bool> fractureRequested{false};  // set by the game thread, taken by the physics thread
    float fractureVelocity = 0;
};

// A new destruction component of the name on the entity.
PhysicalDestructionComponent* AddPhysicalDestruction(Entity& entity, std::string_view name);

inline constexpr uint32_t kDestructionUpdateAddressId = 0xcb362205;
using DestructionUpdateFn = void (*)(PhysicalDestructionComponent* component, float dt);
void UpdatePhysicalDestruction(PhysicalDestructionComponent* component, float dt);

// The world's destruction components, each held with its entity, so that they outlive the
// physics thread's step whatever the world does meanwhile. Taken on the game thread.
struct DestructionWork {
    std::vector<Handle<Entity>> entities;
    std::vector<Handle<PhysicalDestructionComponent>> components;
};
DestructionWork CollectDestructionWork();

// The physics thread's step: the destruction update, through its address, on each component.
void StepDestructionPhysics(const DestructionWork& work, float dt);

void RegisterDestructionTypes(TypeSystem& types);

}  // namespace Engine
