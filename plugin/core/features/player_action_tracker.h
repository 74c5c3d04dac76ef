#pragma once
// The player action tracker ("Vantorel.Network.Managers.PlayerActionTracker" to the scripts):
// the scripts report the local player's input actions, mounting, equipment, shots and hits on
// remote copies through it, and each report the server must know becomes one message. One per
// network game system, in its property playerActionTracker.
//
// Threads: the scripts call the reports from the player's event handlers, on any thread. The
// driving inputs and the shot counter are atomics, because the local state sampler reads them
// on the game thread.
#include <atomic>
#include <cstdint>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace Vantorel {

class PlayerActionTracker final : public Engine::IScriptable {
public:
    static constexpr const char* kNativeName = "PlayerActionTracker";
    // The engine's input action type of a pressed button.
    static constexpr int32_t kButtonPressed = 1;

    PlayerActionTracker() = default;
    PlayerActionTracker(const PlayerActionTracker&) = delete;
    // The engine's assignment of instances: the tracker's own values.
    PlayerActionTracker& operator=(const PlayerActionTracker& other);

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
    std::atomic<float> steer{0};     // -1..1, "TurnX"
    std::atomic<float> throttle{0};  // 0..1, "Accelerate"
    std::atomic<float> brake{0};     // 0..1, "Decelerate"
    // The local player's shots since the tracker was made; wraps at 2^32.
    std::atomic<uint32_t> shotCounter{0};
};

}  // namespace Vantorel
