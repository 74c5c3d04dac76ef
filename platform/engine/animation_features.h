#pragma once
// Animation features: small records that the game's scripts apply to an entity's animation
// graph under a name. The exploration feature ("animAnimFeature_NPCExploration") is laid out as
// the supported game build lays it out, because the plug-in writes it by offset: exploration
// type (i32) at 64, state (i32) at 68, a third i32 at 72, a byte at 76 and the phase time (f32)
// at 80; 88 bytes in all.
#include <cstdint>

#include "platform/engine/scriptable.h"

namespace Engine {

class TypeSystem;

// The base of every feature ("animAnimFeature").
class AnimFeature : public IScriptable {
public:
    Class* GetNativeType() override;
};

class NPCExplorationFeature final : public AnimFeature {
public:
    Class* GetNativeType() override;

    uint8_t reserved_[64 - sizeof(IScriptable)] = {};
    int32_t explorationType = 0;  // +64
    int32_t state = 0;            // +68
    int32_t third = 0;            // +72
    uint8_t flag = 0;             // +76
    float phaseTime = 0;          // +80
};

void RegisterAnimationFeatureTypes(TypeSystem& types);

}  // namespace Engine
