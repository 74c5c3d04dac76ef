#pragma once
// Entities of the game world ("entEntity" to the type system, "Entity" to the scripts) and their
// components. An entity is a block of engine memory laid out as the supported game build lays it
// out, because parts of the plug-in read it by offset: its id at +0x48, its component array at
// +0xA0 (pointer) with its count at +0xAC, its transform component at +0xB0 and its attachment
// state at +0x156 (4 while it is attached to the world). The transform component keeps the world
// position at +0xE0, +0xE4, +0xE8 as 32-bit whole numbers of 2^-17 m and the orientation
// quaternion at +0xF0 to +0xFC (x, y, z, w).
//
// Scripts read an entity through "GetEntityID", "GetWorldPosition", "GetWorldOrientation",
// "GetLinearVelocity" (its motion over the last world step) and "IsAttached"; an id through the
// statics "EntityID.IsDefined" (not 0) and "EntityID.GetHash". The game's objects (players, NPCs,
// vehicles) are "gameObject"s, a kind of entity. An entity spawned from a game record keeps the
// record's id and template, one spawned from a template alone that template, a dynamic spawn its
// tags, and a remote copy the network id it stands for. Game thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"

namespace Engine {

class TypeSystem;

// A part of an entity ("entIComponent"), with the properties "name", "id" and "isEnabled".
class Component : public IScriptable {
public:
    Class* GetNativeType() override;

    CName name;
    uint64_t id = 0;
    bool isEnabled = true;
    uint8_t reservedComponent_[7] = {};
};

// The entity's place in the world ("entTransformComponent"), in the build's layout.
class TransformComponent final : public Component {
public:
    static constexpr double kUnitsPerMetre = 131072;  // 2^17

    Class* GetNativeType() override;

    uint8_t reserved0_[0xE0 - sizeof(Component)] = {};
    int32_t position[3] = {0, 0, 0};  // +0xE0
    uint8_t reserved1_[0xF0 - 0xEC] = {};
    float orientation[4] = {0, 0, 0, 1};  // +0xF0: x, y, z, w
};

class Entity : public IScriptable {
public:
    static constexpr uint8_t kAttached = 4;

    Entity();
    ~Entity() override;
    // Gives its components up, so that engine threads stepping them are done with the entity
    // before its destructors rewrite it; the engine calls it when the last strong handle goes.
    void Uninitialize();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    Class* GetNativeType() override;

    Vector4 WorldPosition() const;  // w = 1
    void SetWorldPosition(Vector4 position);
    Quaternion WorldOrientation() const;
    void SetWorldOrientation(Quaternion orientation);
    // Engine workers read the state beside the game thread, which changes it: whole bytes.
    bool IsAttached() const {
        return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(attachState)).load(std::memory_order_relaxed) == kAttached;
    }
    void SetAttachState(uint8_t state) { std::atomic_ref<uint8_t>(attachState).store(state, std::memory_order_relaxed); }
    // Adds a component to the entity's component array (the entity keeps it).
    void AddComponent(const Handle<Component>& component);

    // --- the build's layout ---
    uint8_t reserved0_[0x48 - sizeof(IScriptable)] = {};
    EntityID entityId{0};  // +0x48
    uint8_t reserved1_[0xA0 - 0x50] = {};
    Component** components = nullptr;  // +0xA0
    uint32_t componentCapacity = 0;    // +0xA8
    uint32_t componentCount = 0;       // +0xAC
    TransformComponent* transform = nullptr;  // +0xB0
    const void* runtimeSystems = nullptr;     // +0xB8: see appearance_changer.h
    uint8_t reserved2_[0x156 - 0xC0] = {};
    uint8_t attachState = kAttached;  // +0x156
    uint8_t reserved3_[0x168 - 0x157] = {};
    IScriptable* persistentState = nullptr;  // +0x168: a puppet's gamePuppetPS, else null

    // --- the stand-in's own ---
    Vector4 linearVelocity{0, 0, 0, 0};  // m/s over the last world step
    Vector4 stepStart{0, 0, 0, 1};       // where the last world step found it
    bool stepStartValid = false;
    TweakDBID record{0};                 // the game record it was spawned from
    uint64_t templatePath = 0;           // the record's template (or the template it was spawned from), as a resource path hash
    std::vector<CName> tags;             // the tags of the dynamic entity system's spawn
    std::string networkId;               // the network id (decimal) of the remote it stands for
    CName appearance;                    // the appearance it was built with
    bool shown = true;                   // false once a visibility event hid it
    bool meshesHidden = false;           // hidden for now (body_switches.h)

    // The persistent state it keeps alive.
    Handle<IScriptable> ownedPersistentState;

private:
    void ReleaseComponents();

    std::vector<Handle<Component>> ownedComponents_;
    std::vector<Component*> componentArray_;
};

// The game's objects: players, NPCs and vehicles ("gameObject").
class GameObject : public Entity {
public:
    Class* GetNativeType() override;
};

// Registers the entity and component classes and their script functions; the type system calls
// it once at its start.
void RegisterEntityTypes(TypeSystem& types);
// The id's statics, once the type system stands; part of the game's own classes (game_classes.h).
void RegisterEntityIdFunctions();

}  // namespace Engine
