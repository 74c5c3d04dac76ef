#pragma once
// The native avatar assembler ("Vantorel.Network.Managers.VantorelAvatarAssembler" to the
// scripts): remote avatars assembled natively from their plans. At most one instance at a time,
// made on demand by Instance and dropped at game stop.
#include <cstdint>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

class AvatarAssembler final : public Engine::IScriptable {
public:
    static constexpr const char* kNativeName = "AvatarAssembler";

    Engine::Class* GetNativeType() override;

    // Natives.
    static Engine::Handle<Engine::IScriptable> Instance();
    static void SetPlan(Engine::CName appearance, const Engine::String& body);
    static void ClearPlan(Engine::CName appearance);
    static void SetMorphMode(int32_t mode);
    static int32_t Assembled(Engine::CName appearance);
    void OnAssemble(const Engine::Handle<Engine::IScriptable>& event);
};

// Game stop: drops the instance.
void ReleaseAvatarAssembler();

}  // namespace Vantorel
