#pragma once
// The player action tracker ("Vantorel.Network.Managers.PlayerActionTracker" to the scripts):
// the scripts report the local player's input actions, mounting, equipment, shots and hits on
// remote copies through it, and each report the server must know becomes one message. One per
// network game system, in its property playerActionTracker.
#include <cstdint>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

class PlayerActionTracker final : public Engine::IScriptable {
public:
    static constexpr const char* kNativeName = "PlayerActionTracker";

    Engine::Class* GetNativeType() override;

    // Natives.
    void RecordPlayerAction(Engine::CName actionName, int32_t actionType, float value);
    void OnShoot(const Engine::Handle<Engine::IScriptable>& event);
    void OnHit(const Engine::Handle<Engine::IScriptable>& gameObject, const Engine::Handle<Engine::IScriptable>& event);
    void OnMounting(const Engine::Handle<Engine::IScriptable>& event);
    void OnUnmounting(const Engine::Handle<Engine::IScriptable>& event);
    void OnItemEquipped(Engine::TweakDBID slot, Engine::ItemID item, bool isWeapon);
    void OnItemUnequipped(Engine::TweakDBID slot, Engine::ItemID item, bool isWeapon);
    void OnLocalShoot(Engine::TweakDBID item, Engine::Vector4 startPoint, Engine::Vector4 direction);
    void OnRemotePuppetDamaged(Engine::EntityID entity, float damage, Engine::Vector4 hitPosition, int32_t bodyPart,
                               bool melee);

    // The driving inputs the local state sampler sends while the player sits in a car.
    float steer = 0;     // -1..1, "TurnX"
    float throttle = 0;  // 0..1, "Accelerate"
    float brake = 0;     // 0..1, "Decelerate"
    uint32_t shotCounter = 0;
};

}  // namespace Vantorel
