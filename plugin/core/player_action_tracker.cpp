#include "plugin/core/player_action_tracker.h"

#include "plugin/core/class_lookup.h"

namespace Vantorel {

Engine::Class* PlayerActionTracker::GetNativeType() {
    static std::atomic<Engine::Class*> type{nullptr};
    return LookUpClassOnce(type, kNativeName);
}

// The player action work fills these: the driving inputs, the jump, mount, equipment, shot and
// hit messages. Until then the reports change nothing and send nothing.
void PlayerActionTracker::RecordPlayerAction(Engine::CName, int32_t, float) {}

void PlayerActionTracker::OnShoot(const Engine::Handle<Engine::IScriptable>&) {}

void PlayerActionTracker::OnHit(const Engine::Handle<Engine::IScriptable>&, const Engine::Handle<Engine::IScriptable>&) {}

void PlayerActionTracker::OnMounting(const Engine::Handle<Engine::IScriptable>&) {}

void PlayerActionTracker::OnUnmounting(const Engine::Handle<Engine::IScriptable>&) {}

void PlayerActionTracker::OnItemEquipped(Engine::TweakDBID, Engine::ItemID, bool) {}

void PlayerActionTracker::OnItemUnequipped(Engine::TweakDBID, Engine::ItemID, bool) {}

void PlayerActionTracker::OnLocalShoot(Engine::TweakDBID, Engine::Vector4, Engine::Vector4) {}

void PlayerActionTracker::OnRemotePuppetDamaged(Engine::EntityID, float, Engine::Vector4, int32_t, bool) {}

}  // namespace Vantorel
