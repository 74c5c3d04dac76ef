#pragma once
// Animation features: small records that the game's scripts apply to an entity's animation
// graph under a name. The exploration feature ("animAnimFeature_NPCExploration") is laid out as
// the supported game build lays it out, because the plug-in writes it by offset: exploration
// type (i32) at 64, state (i32) at 68, a third i32 at 72, a byte at 76 and the phase time (f32)
// at 80; 88 bytes in all. The locomotion feature ("animAnimFeature_Locomotion") carries what the
// move controller's last block said, its twelve fields where the supported build has them.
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

class LocomotionFeature final : public AnimFeature {
public:
    Class* GetNativeType() override;

    uint8_t reserved_[0x40 - sizeof(IScriptable)] = {};
    int32_t action = 0;                  // +0x40
    int32_t style = 0;                   // +0x44
    float pathCurvature = 0;             // +0x48
    float inclineAngle = 0;              // +0x4C
    float groundAngle = 0;               // +0x50
    float animDeltaZ = 0;                // +0x54
    float animationPlaybackTime = 0;     // +0x58
    float footScaleFactor = 0;           // +0x5C
    float directionalStartAngle = 0;     // +0x60
    float speedProgress = 0;             // +0x64
    bool isOnStairs = false;             // +0x68
    bool areAnimWrappersUnlocked = false;  // +0x69
};

void RegisterAnimationFeatureTypes(TypeSystem& types);

}  // namespace Engine
