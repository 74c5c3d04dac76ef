/*
 * Registers the animation feature classes and pins their memory layout. The layout is checked at
 * compile time, and registration then publishes the locomotion fields to the type system by the
 * same offsets. GetNativeType returns pointers that stay null until RegisterAnimationFeatureTypes
 * has run.
 */
#include "platform/engine/animation_features.h"

#include <cstddef>

#include "platform/engine/class_type.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_class.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// A field that moves breaks the build here, before code that writes by offset could hit the wrong
// bytes.
static_assert(offsetof(NPCExplorationFeature, explorationType) == 64);
static_assert(offsetof(NPCExplorationFeature, state) == 68);
static_assert(offsetof(NPCExplorationFeature, third) == 72);
static_assert(offsetof(NPCExplorationFeature, flag) == 76);
static_assert(offsetof(NPCExplorationFeature, phaseTime) == 80);
// The last float ends at 84; alignment to 8 bytes rounds the size up to 88.
static_assert(sizeof(NPCExplorationFeature) == 88);
static_assert(offsetof(LocomotionFeature, action) == 0x40);
// Ten four-byte fields run from 0x40, so the tenth sits at 0x40 + 9 * 4 = 0x64. Checking the first
// and the tenth therefore also catches a field added or removed between them.
static_assert(offsetof(LocomotionFeature, speedProgress) == 0x64);
static_assert(offsetof(LocomotionFeature, areAnimWrappersUnlocked) == 0x69);
#pragma GCC diagnostic pop

Class* featureClass = nullptr;
Class* explorationClass = nullptr;
Class* locomotionClass = nullptr;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void AddLocomotionFields(Class& locomotion) {
    struct Field {
        const char* type;
        const char* name;
        size_t offset;
    };
    // The type names must match the C++ members in size, because the type system reaches the
    // fields through these offsets alone.
    const Field fields[] = {
        {"Int32", "action", offsetof(LocomotionFeature, action)},
        {"Int32", "style", offsetof(LocomotionFeature, style)},
        {"Float", "pathCurvature", offsetof(LocomotionFeature, pathCurvature)},
        {"Float", "inclineAngle", offsetof(LocomotionFeature, inclineAngle)},
        {"Float", "groundAngle", offsetof(LocomotionFeature, groundAngle)},
        {"Float", "animDeltaZ", offsetof(LocomotionFeature, animDeltaZ)},
        {"Float", "animationPlaybackTime", offsetof(LocomotionFeature, animationPlaybackTime)},
        {"Float", "footScaleFactor", offsetof(LocomotionFeature, footScaleFactor)},
        {"Float", "directionalStartAngle", offsetof(LocomotionFeature, directionalStartAngle)},
        {"Float", "speedProgress", offsetof(LocomotionFeature, speedProgress)},
        {"Bool", "isOnStairs", offsetof(LocomotionFeature, isOnStairs)},
        {"Bool", "areAnimWrappersUnlocked", offsetof(LocomotionFeature, areAnimWrappersUnlocked)},
    };
    for (const Field& field : fields) locomotion.AddProperty(field.type, field.name, static_cast<uint32_t>(field.offset));
}
#pragma GCC diagnostic pop

}  // namespace

Class* AnimFeature::GetNativeType() { return featureClass; }

Class* NPCExplorationFeature::GetNativeType() { return explorationClass; }

Class* LocomotionFeature::GetNativeType() { return locomotionClass; }

void RegisterAnimationFeatureTypes(TypeSystem& types) {
    // The base comes first, since both features below take its pointer as their parent.
    featureClass = RegisterNativeClass<AnimFeature>(types, "animAnimFeature", types.GetClass("IScriptable"));
    explorationClass = RegisterNativeClass<NPCExplorationFeature>(types, "animAnimFeature_NPCExploration", featureClass);
    locomotionClass = RegisterNativeClass<LocomotionFeature>(types, "animAnimFeature_Locomotion", featureClass);
    AddLocomotionFields(*locomotionClass);
    types.SetScriptToNative("AnimFeature", "animAnimFeature");
    types.SetNativeToScript("animAnimFeature", "AnimFeature");
}

}  // namespace Engine
