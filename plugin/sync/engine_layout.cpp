/*
 * Reads engine objects by fixed offsets into their memory, checking first that the bytes are
 * readable. IsEngineObject is the basic test: the object's first word must point into the game
 * module or, on some builds, the program itself. ReadEntityPlace goes through
 * IsAttachedWithTransform, which goes through that test, while FindComponentByType applies it to
 * the components it walks. The build figures and module ranges are worked out on first use and
 * then kept.
 */
#include "plugin/sync/engine_layout.h"

#include <cmath>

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
// A larger count is taken as a sign that the memory is not a component array, and the search gives
// up.
constexpr uint32_t kMostComponents = 4096;

struct Image {
    uintptr_t base = 0;
    uint64_t size = 0;

    // The subtraction is unsigned, so an address below base wraps to a huge value and fails the
    // same comparison. With base 0x1000 and size 0x100, 0x10FF is inside and 0x1100 is not.
    bool Holds(uintptr_t address) const { return base != 0 && address - base < size; }
};

Image ImageOf(Win::HMODULE handle) { return {reinterpret_cast<uintptr_t>(handle), Win::ModuleImageSize(handle)}; }

// The range is taken once, so the module has to be loaded before the first call.
const Image& Module() {
    static const Image module = ImageOf(Win::GetModuleHandle(EngineBuild().gameModule));
    return module;
}

// A null name asks for the program's own image; without the flag the empty Image holds no address.
const Image& OtherTables() {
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

// The length must cover at least one pointer, because the first word is read after only that many
// bytes are checked.
bool IsEngineObject(const void* object, uint64_t length) {
    if (!object || !IsReadableMemory(object, length)) return false;
    uintptr_t table = FieldAt<uintptr_t>(object, 0);
    return Module().Holds(table) || OtherTables().Holds(table);
}

bool IsAttachedWithTransform(const void* entity) {
    if (!IsEngineObject(entity, Layout::kEntityAttachState + 1)) return false;
    return FieldAt<uint8_t>(entity, Layout::kEntityAttachState) == Layout::kAttached &&
           FieldAt<const void*>(entity, Layout::kEntityTransform) != nullptr;
}

bool ReadEntityPlace(const void* entity, EntityPlace& place) {
    // The four orientation floats at 0xF0 end at 0x100, exactly the 256 bytes checked below.
    constexpr uint64_t kTransformRead = 256, kPosition = 0xE0, kOrientation = 0xF0;
    constexpr float kUnitsPerMetre = 131072;  // 2^17
    constexpr float kPi = 3.14159265358979f;
    if (!IsAttachedWithTransform(entity)) return false;
    const void* transform = FieldAt<const void*>(entity, Layout::kEntityTransform);
    if (!IsReadableMemory(transform, kTransformRead)) return false;
    const auto* units = &FieldAt<int32_t>(transform, kPosition);
    const auto* q = &FieldAt<float>(transform, kOrientation);
    // Positions are fixed-point integers: 262144 units are 2 m.
    place.x = static_cast<float>(units[0]) / kUnitsPerMetre;
    place.y = static_cast<float>(units[1]) / kUnitsPerMetre;
    place.z = static_cast<float>(units[2]) / kUnitsPerMetre;
    // For a pure turn about z, such as (0, 0, 0.7071, 0.7071), this is atan2(1, 0), or 90 degrees.
    place.yaw = std::atan2(-2 * (q[0] * q[1] - q[2] * q[3]), 1 - 2 * (q[0] * q[0] + q[2] * q[2])) * 180 / kPi;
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
    // The count is bounded before it is multiplied, so the checked length stays small.
    if (count == 0 || count > kMostComponents || !IsReadableMemory(components, count * sizeof(void*))) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        Engine::IScriptable* component = components[i];
        if (!IsEngineObject(component, sizeof(void*) * 2)) continue;
        Engine::Class* type = component->GetNativeType();
        // IsA lets a component of a derived class match too; the first match in array order wins.
        if (type && type->IsA(wanted)) return component;
    }
    return nullptr;
}

}  // namespace Vantorel
