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
static_assert(offsetof(NPCExplorationFeature, explorationType) == 64);
static_assert(offsetof(NPCExplorationFeature, state) == 68);
static_assert(offsetof(NPCExplorationFeature, third) == 72);
static_assert(offsetof(NPCExplorationFeature, flag) == 76);
static_assert(offsetof(NPCExplorationFeature, phaseTime) == 80);
static_assert(sizeof(NPCExplorationFeature) == 88);
#pragma GCC diagnostic pop

Class* featureClass = nullptr;
Class* explorationClass = nullptr;

}  // namespace

Class* AnimFeature::GetNativeType() { return featureClass; }

Class* NPCExplorationFeature::GetNativeType() { return explorationClass; }

void RegisterAnimationFeatureTypes(TypeSystem& types) {
    featureClass = RegisterNativeClass<AnimFeature>(types, "animAnimFeature", types.GetClass("IScriptable"));
    explorationClass = RegisterNativeClass<NPCExplorationFeature>(types, "animAnimFeature_NPCExploration", featureClass);
    types.SetScriptToNative("AnimFeature", "animAnimFeature");
    types.SetNativeToScript("animAnimFeature", "AnimFeature");
}

}  // namespace Engine
