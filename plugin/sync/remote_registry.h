#pragma once
// The remote-entity registry's work: transform entries into the players' histories and the
// cars' states, timed moves, respawns and pending equipment, and the natives the scripts use
// to mark remote players.
#include <string>

#include "platform/engine/value_types.h"

namespace Vantorel {

class NetworkGameSystem;

// Tick steps.
void UpdatePuppetInterpolation(NetworkGameSystem& system, float dt);
void ApplyRemoteEquipment(NetworkGameSystem& system);

// Natives (networked ids are decimal texts).
bool IsRemoteKnown(NetworkGameSystem& system, const Engine::String& networkedId);
void SetPuppetMounted(NetworkGameSystem& system, const Engine::String& networkedId, bool mounted);
void SetPuppetDown(NetworkGameSystem& system, const Engine::String& networkedId, bool down);
void ReleaseDouble(NetworkGameSystem& system);
void RespawnRemote(NetworkGameSystem& system, const Engine::String& networkedId);
void HoldCopyAction(NetworkGameSystem& system, Engine::EntityID entity, float seconds);

}  // namespace Vantorel
