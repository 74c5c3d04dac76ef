#pragma once
// The engine's locomotion seam: a puppet's move component ("moveComponent") holds one move
// controller, an object whose first field points at a 19-slot operation table. The engine calls
// the controller's operations on its own schedule (StepMoveControllers, from any engine thread):
// slot 3 with the step length, slot 4 for the step's translation and rotation, which the engine
// applies to the entity's transform, and slot 8 for the animation step. Installing calls slots 15
// (owner changed) and 16 (bind the animation driver); removing calls slots 17 (unbind) and 1
// (delete). Plug-ins reach "set controller", "remove controller", "bind driver", "unbind driver",
// "send block", the engine's empty method and "clip length" by address id; the driver keeps each
// entity's last locomotion block, which tests and the world dump read.
//
// Layouts (the build's): move component +0x50 owner entity, +0x88 flags (bit 1 active), +0xA8
// current controller; controller +0x10 owner move component, +0x20 attached flag; animation
// controller component +0x48 driver source (set while it has an animation graph), +0x50 owner
// entity.
#include <cstddef>
#include <cstdint>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/cname.h"
#include "platform/engine/engine_call.h"
#include "platform/engine/entity.h"
#include "platform/engine/handle.h"

namespace Engine {

inline constexpr uint32_t kSetControllerId = 0xEF841AF1;
inline constexpr uint32_t kRemoveControllerId = 0xEC3F1AE5;
inline constexpr uint32_t kBindDriverId = 0x9C7115AA;
inline constexpr uint32_t kUnbindDriverId = 0x8E3710DA;
inline constexpr uint32_t kSendBlockId = 0x7F2014F5;
inline constexpr uint32_t kEmptyMethodId = 0x94AD3DAA;
inline constexpr uint32_t kClipLengthId = 0xDF891A9E;
inline constexpr uint32_t kApplyFeatureId = 0x12DD2361;

inline constexpr int kControllerSlots = 19;
inline constexpr size_t kLocomotionBlockSize = 0x40;

using ControllerTable = void* [kControllerSlots];

class MoveComponent final : public Component {
public:
    static constexpr uint32_t kActive = 1u << 1;

    MoveComponent() = default;
    ~MoveComponent() override;  // a dying component gives its controller back (slots 17 and 1)
    MoveComponent(const MoveComponent&) = delete;
    MoveComponent& operator=(const MoveComponent&) = delete;

    Class* GetNativeType() override;

    uint8_t reserved0_[0x50 - sizeof(Component)] = {};
    Entity* owner = nullptr;  // +0x50
    uint8_t reserved1_[0x88 - 0x58] = {};
    uint32_t flags = kActive;  // +0x88
    uint8_t reserved2_[0xA8 - 0x8C] = {};
    void* controller = nullptr;  // +0xA8: its first field is its operation table
    uint8_t reserved3_[0x2C0 - 0xB0] = {};
};

class AnimationControllerComponent final : public Component {
public:
    Class* GetNativeType() override;

    uint8_t reserved0_[0x48 - sizeof(Component)] = {};
    void* driverSource = nullptr;  // +0x48
    Entity* owner = nullptr;       // +0x50
    uint8_t reserved1_[0x80 - 0x58] = {};

    // --- the stand-in's own, game thread ---
    // The owner while it lives: a script may keep the component longer.
    WeakHandle<Entity> ownerHandle;
    // The graph's inputs the scripts set (animation_controller.h), by name hash.
    std::map<uint64_t, float> floatInputs;
    std::map<uint64_t, float> wrapperWeights;
    std::map<uint64_t, uint32_t> pushedEvents;  // how many times each was pushed
};

// Gives an entity (held by a handle) a move component and an animation controller whose driver
// source is set; returns the move component.
MoveComponent* AddLocomotion(Entity& entity);
MoveComponent* FindMoveComponent(Entity& entity);

// One engine step of every installed controller (slots 3, 4, 8), the move applied to its entity.
// Any thread; steps of one component never overlap.
void StepMoveControllers(float dt);

// Engine workers: `count` threads stepping every controller `hz` times a second of the steady
// clock, each step by the time elapsed since the worker's last (at most 0.1 s), until
// StopMoveWorkers.
void StartMoveWorkers(int count, float hz);
void StopMoveWorkers();
// Without workers the world's own step steps the controllers, once a frame.
bool MoveWorkersRun();

// Test hooks: the next "set controller" answers true but keeps the component's own controller
// (RefusedController is then the one it did not take); the engine takes a controller out of a
// component by itself.
void RefuseNextController();
void* RefusedController();
void DropController(MoveComponent& component);

// The last block sent for the entity's driver, and whether a driver is bound for it.
std::optional<std::array<uint8_t, kLocomotionBlockSize>> LastLocomotionBlock(const Entity& entity);
bool IsDriverBound(const Entity& entity);
// The text name of the component's current controller (its slot 11); empty without one.
std::string CurrentControllerName(MoveComponent& component);

// The names of the features that "apply feature" (address id kApplyFeatureId: animation
// controller component, feature name, feature handle; animation_worker.h) took into the entity's
// graph since the last TakeAppliedFeatures of the entity, which the world dump shows.
std::set<std::string> TakeAppliedFeatures(const Entity& entity);
AnimationControllerComponent* FindAnimationController(Entity& entity);

// Clip lengths the animation knows, in seconds (0 for an unknown clip).
void SetClipLength(std::string_view clip, float seconds);

// This build's positions of the engine's controller table and of "clip length", past the game
// module's base, and that module's file name. The engine's classes are the library's, but the
// linker copies the tables of classes that the program makes itself into the program.
struct BuildPositions {
    const char* gameModule;
    uint64_t controllerTable;
    uint64_t clipLength;
    bool tablesAlsoInProgram;
};
BuildPositions StandInBuildPositions();

void RegisterLocomotionTypes(class TypeSystem& types);

}  // namespace Engine
