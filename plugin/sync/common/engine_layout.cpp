/*
 * Reads places, attachment state and components out of engine memory at fixed offsets. EngineBuild
 * supplies the figures, from which Module and OtherTables work out the images that IsEngineObject
 * tests table pointers against. ReadEntityPlace checks memory first and then reads field by field,
 * while ReadEntityAttachment and ReadTransformPose each copy a whole range in one guarded read.
 * The transform pointer from ReadEntityAttachment is what ReadTransformPose takes.
 */
#include "plugin/sync/common/engine_layout.h"

#include <cmath>
#include <cstring>

#include "platform/engine/guarded_copy.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/scriptable.h"
#include "platform/win/modules.h"
#include "plugin/core/base/class_lookup.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/readable_memory.h"

namespace Vantorel {
namespace {

constexpr uint64_t kComponentArray = 0xA0;
constexpr uint64_t kComponentCount = 0xAC;
// Upper bound for a believable component count; a larger number is taken as a sign that the memory
// is not a live entity.
constexpr uint32_t kMostComponents = 4096;

float Metres(int32_t units) {
    constexpr double kUnitsPerMetre = 131072;  // 2^17
    // The division is done in double because a float cannot hold every 32-bit integer; 196608
    // units give 1.5 m.
    return static_cast<float>(units / kUnitsPerMetre);
}

struct Image {
    uintptr_t base = 0;
    uint64_t size = 0;

    // An address below the base wraps round to a huge unsigned number, so the single comparison
    // covers both ends of the image.
    bool Holds(uintptr_t address) const { return base != 0 && address - base < size; }
};

Image ImageOf(Win::HMODULE handle) { return {reinterpret_cast<uintptr_t>(handle), Win::ModuleImageSize(handle)}; }

const Image& Module() {
    static const Image module = ImageOf(Win::GetModuleHandle(EngineBuild().gameModule));
    return module;
}

const Image& OtherTables() {
    // Without tablesAlsoInProgram this stays an empty image with base 0, which holds no address.
    static const Image other = EngineBuild().tablesAlsoInProgram ? ImageOf(Win::GetModuleHandle(nullptr)) : Image{};
    return other;
}

}  // namespace

const EngineBuildFigures& EngineBuild() {
#if defined(_WIN64)
    static const EngineBuildFigures figures{nullptr, 0x3774E68, 0x2D4A18, false};
#else
    static const EngineBuildFigures figures = [] {
        Engine::BuildPositions own = Engine::StandInBuildPositions();
        return EngineBuildFigures{own.gameModule, own.controllerTable, own.clipLength, own.tablesAlsoInProgram};
    }();
#endif
    return figures;
}

uintptr_t GameModuleBase() { return Module().base; }

uint64_t GameModuleSize() { return Module().size; }

bool IsEngineObject(const void* object, uint64_t length) {
    if (!object || !IsReadableMemory(object, length)) return false;
    // The table pointer is the object's first field, so `length` must cover at least the size of a
    // pointer for the check above to protect this read.
    uintptr_t table = FieldAt<uintptr_t>(object, 0);
    return Module().Holds(table) || OtherTables().Holds(table);
}

bool IsAttachedWithTransform(const void* entity) {
    // Checking up to and including the state byte also covers the transform pointer, which lies at
    // a lower offset.
    if (!IsEngineObject(entity, Layout::kEntityAttachState + 1)) return false;
    // The engine changes the state on its thread while its workers ask here.
    return LoadFieldAt<uint8_t>(entity, Layout::kEntityAttachState) == Layout::kAttached &&
           FieldAt<const void*>(entity, Layout::kEntityTransform) != nullptr;
}

bool ReadEntityPlace(const void* entity, EntityPlace& place) {
    if (!IsAttachedWithTransform(entity)) return false;
    const void* transform = FieldAt<const void*>(entity, Layout::kEntityTransform);
    // The transform is a separate object, so the check on the entity says nothing about it and it
    // needs its own.
    if (!IsReadableMemory(transform, Layout::kTransformRead)) return false;
    place = PlaceOfTransform(transform);
    return true;
}

EntityPlace PlaceOfTransform(const void* transform) {
    constexpr float kPi = 3.14159265358979f;
    float q[4];
    // Each number is loaded whole, but the set is not read as one: the engine may write between
    // two loads.
    for (uint64_t i = 0; i < 4; ++i) q[i] = LoadFieldAt<float>(transform, Layout::kTransformOrientation + i * sizeof(float));
    EntityPlace place;
    place.x = Metres(LoadFieldAt<int32_t>(transform, Layout::kTransformPosition));
    place.y = Metres(LoadFieldAt<int32_t>(transform, Layout::kTransformPosition + 4));
    place.z = Metres(LoadFieldAt<int32_t>(transform, Layout::kTransformPosition + 8));
    // Yaw is the turn about the z axis. For the quaternion (0, 0, 0.7071, 0.7071) the arguments
    // are 1 and 0, which gives 90 degrees.
    place.yaw = std::atan2(-2 * (q[0] * q[1] - q[2] * q[3]), 1 - 2 * (q[0] * q[0] + q[2] * q[2])) * 180 / kPi;
    return place;
}

namespace {

const uint8_t* At(const void* object, uint64_t offset) { return static_cast<const uint8_t*>(object) + offset; }

}  // namespace

bool ReadEntityAttachment(const void* entity, EntityAttachment& attachment) {
    // The range runs from the transform pointer to the state byte: 0x156 + 1 - 0xB0 = 167 bytes.
    // The pointer is therefore at the front of `fields` and the state is its last byte.
    constexpr uint64_t kLength = Layout::kEntityAttachState + 1 - Layout::kEntityTransform;
    uint8_t fields[kLength];
    if (!entity || !Engine::GuardedRead(fields, At(entity, Layout::kEntityTransform), kLength)) return false;
    std::memcpy(&attachment.transform, fields, sizeof attachment.transform);
    attachment.state = fields[kLength - 1];
    return true;
}

bool ReadTransformPose(const void* transform, EntityPose& pose) {
    // Mirrors the transform's memory from the position to the end of the orientation: 12 bytes of
    // position, 4 between and 16 of quaternion. The assertion below stops the build if padding or
    // a changed offset breaks this match.
    struct Place {
        int32_t units[3];
        uint8_t between[Layout::kTransformOrientation - Layout::kTransformPosition - 3 * sizeof(int32_t)];
        float q[4];
    };
    static_assert(sizeof(Place) == Layout::kTransformOrientation + 4 * sizeof(float) - Layout::kTransformPosition);
    // The read goes to a local copy, so `pose` keeps its old value when it fails.
    Place place;
    if (!transform || !Engine::GuardedRead(&place, At(transform, Layout::kTransformPosition), sizeof place)) {
        return false;
    }
    pose.position = {Metres(place.units[0]), Metres(place.units[1]), Metres(place.units[2]), 1};
    pose.orientation = {place.q[0], place.q[1], place.q[2], place.q[3]};
    return true;
}

uintptr_t ResolveCopyDriveFunction(const char* role, uint32_t addressId) {
    uintptr_t address = ResolveCheckedAddress(addressId);
    if (address == 0) {
        Log::Warning("[copydrive] %s: hash %u does not match this game build, the direct scheme stays off", role, addressId);
    }
    return address;
}

void* FindComponentByType(const void* entity, const char* typeName, std::atomic<Engine::Class*>& cache) {
    Engine::Class* wanted = LookUpClassOnce(cache, typeName);
    if (!wanted || !IsReadableMemory(entity, kComponentCount + 4)) return nullptr;
    auto* const* components = FieldAt<Engine::IScriptable**>(entity, kComponentArray);
    uint32_t count = FieldAt<uint32_t>(entity, kComponentCount);
    // The array is checked for its full length before the loop, and the count limit keeps that
    // length small.
    if (count == 0 || count > kMostComponents || !IsReadableMemory(components, count * sizeof(void*))) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        Engine::IScriptable* component = components[i];
        // Entries that are null or do not look like engine objects are skipped, since
        // GetNativeType on them could not be relied on. The result is a plain pointer that does
        // not keep the component alive.
        if (!IsEngineObject(component, sizeof(void*) * 2)) continue;
        Engine::Class* type = component->GetNativeType();
        if (type && type->IsA(wanted)) return component;
    }
    return nullptr;
}

}  // namespace Vantorel
