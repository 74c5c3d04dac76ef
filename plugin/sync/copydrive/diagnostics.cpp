/*
 * Compares the engine's runtime type information for the locomotion feature with the fixed offsets
 * the full feature fill relies on. One entry point looks the class up by name, the other checks
 * whatever class it is given, so a caller can supply its own class or null. A false result, for a
 * missing class or any differing field, means the full fill has to stay off.
 */
#include "plugin/sync/copydrive/diagnostics.h"


#include "platform/engine/type_system.h"
#include "plugin/core/base/log.h"

namespace Vantorel {
namespace {

struct FeatureField {
    const char* name;
    uint32_t offset;  // where the engine writes it
};
constexpr FeatureField kLocomotionFields[] = {
    {"action", 0x40},        {"style", 0x44},        {"pathCurvature", 0x48},         {"inclineAngle", 0x4C},
    {"groundAngle", 0x50},   {"animDeltaZ", 0x54},   {"animationPlaybackTime", 0x58}, {"footScaleFactor", 0x5C},
    {"directionalStartAngle", 0x60}, {"speedProgress", 0x64}, {"isOnStairs", 0x68}, {"areAnimWrappersUnlocked", 0x69},
};

}  // namespace

bool CheckLocomotionFeatureLayout() {
    // A failed lookup is passed on as null, which the callee logs and answers with false.
    return CheckLocomotionFeatureLayoutOf(Engine::TypeSystem::Get().GetClass(Engine::CName("animAnimFeature_Locomotion")));
}

bool CheckLocomotionFeatureLayoutOf(const Engine::Class* feature) {
    if (!feature) {
        Log::Warning("[locomotion] animAnimFeature_Locomotion is not in RTTI, the full feature fill stays off");
        return false;
    }
    bool matches = true;
    for (const FeatureField& field : kLocomotionFields) {
        const Engine::Property* property = feature->FindProperty(field.name);
        // The loop goes on after a mismatch, so one run logs every differing field; an absent
        // field is logged with offset 0.
        if (property && property->offset == field.offset) continue;
        Log::Warning("[locomotion] feature field %s: RTTI offset 0x%X, the engine writes 0x%X", field.name,
                     property ? property->offset : 0u, field.offset);
        matches = false;
    }
    Log::Info("[locomotion] feature layout by RTTI: %s, size 0x%X", matches ? "matches" : "DIFFERS, the full fill stays off",
              static_cast<unsigned>(feature->Size()));
    return matches;
}

}  // namespace Vantorel
