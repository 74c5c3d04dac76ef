#pragma once
// Reading the engine's own objects by the supported build's layout: which game build the figures
// belong to, whether a pointer names a live engine object, and an entity's components by type.
// Safe on any thread; FindComponentByType only where the entity cannot die meanwhile.
#include <atomic>
#include <cstdint>

#include "platform/engine/class_type.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

// Where the engine keeps what the copy drive finds by position, past the game module's base.
// The supported build's figures on Windows; the stand-in build's own here.
struct EngineBuildFigures {
    const char* gameModule;    // file name; null for the game's program
    uint64_t controllerTable;  // the engine's move-controller operation table
    uint64_t clipLength;       // the clip-length function
    // The engine's operation tables may also lie in the program: the stand-in engine is a library
    // whose tables the linker copies into the program that makes objects of them.
    bool tablesAlsoInProgram;
};
const EngineBuildFigures& EngineBuild();

// The game module's base address and the byte count of its image; read once.
uintptr_t GameModuleBase();
uint64_t GameModuleSize();

// `length` bytes are readable and the object's table pointer lies inside the game module (or the
// program, where the build says so).
bool IsEngineObject(const void* object, uint64_t length);

// The first component of the entity that is, or derives from, the type of that name; null
// when there is none or the entity cannot be read.
void* FindComponentByType(const void* entity, const char* typeName, std::atomic<Engine::Class*>& cache);

// The build's layouts the copy drive reads.
namespace Layout {
inline constexpr uint64_t kEntityId = 0x48;
inline constexpr uint64_t kEntityTransform = 0xB0;
inline constexpr uint64_t kTransformPosition = 0xE0;  // three whole numbers of 2^-17 m
inline constexpr uint64_t kTransformOrientation = 0xF0;  // quaternion x, y, z, w
inline constexpr uint64_t kTransformRead = 256;  // what a read of the place checks of a transform
inline constexpr uint64_t kEntityAttachState = 0x156;
inline constexpr uint8_t kAttached = 4;
inline constexpr uint64_t kMoveComponentSize = 704;
inline constexpr uint64_t kMoveComponentOwner = 0x50;
inline constexpr uint64_t kMoveComponentFlags = 0x88;
inline constexpr uint32_t kMoveComponentActive = 1u << 1;
inline constexpr uint64_t kMoveComponentController = 0xA8;
}  // namespace Layout

// An entity attached to the world (attachment state 4) with a transform component.
bool IsAttachedWithTransform(const void* entity);

// Where such an entity is, read from its transform: metres, and the yaw in degrees from its
// orientation quaternion. False when it is not attached or its transform cannot be read.
struct EntityPlace {
    float x = 0, y = 0, z = 0;
    float yaw = 0;
};
bool ReadEntityPlace(const void* entity, EntityPlace& place);
// The same place read from a transform already found readable for kTransformRead bytes.
EntityPlace PlaceOfTransform(const void* transform);

// An entity's attachment state and its transform component, taken in one guarded read of the
// fields from the one to the other. False when the read faults. Any thread.
struct EntityAttachment {
    uint8_t state = 0;
    const void* transform = nullptr;
};
bool ReadEntityAttachment(const void* entity, EntityAttachment& attachment);

// Where a transform component puts its entity (metres, w = 1) and how it turns it, in one guarded
// read of the neighbouring position and orientation, where the scripts' "GetWorldPosition" and
// "GetWorldOrientation" are a call each. False for no transform or when the read faults. Any thread.
struct EntityPose {
    Engine::Vector4 position{0, 0, 0, 1};
    Engine::Quaternion orientation{0, 0, 0, 1};
};
bool ReadTransformPose(const void* transform, EntityPose& pose);

// The checked address of the copy drive's engine function in that role; 0, with the warning
// that names the role and the id, when it does not match this game build.
uintptr_t ResolveCopyDriveFunction(const char* role, uint32_t addressId);

// Field of an engine object at a byte offset.
template <class T>
T& FieldAt(const void* object, uint64_t offset) {
    return *reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(object) + offset);
}

// A number of an engine object that the engine's threads write beside the reader (an entity's
// transform), read whole.
template <class T>
T LoadFieldAt(const void* object, uint64_t offset) {
    return std::atomic_ref<T>(FieldAt<T>(object, offset)).load(std::memory_order_relaxed);
}

}  // namespace Vantorel
