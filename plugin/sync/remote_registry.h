#pragma once
// The remote-entity registry's work: transform entries into the players' histories and the
// cars' states, timed moves, respawns and pending equipment, and the natives the scripts use
// to mark remote players.
#include <cstdint>
#include <string>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"
#include "plugin/core/wire/transform_batch.h"

namespace Vantorel {

class NetworkGameSystem;

// From the message dispatch (game thread).
// A copy that has only just spawned at the origin is put in place at once.
void TeleportRemotePuppet(NetworkGameSystem& system, Engine::IScriptable* entity, Engine::Vector4 position, float yaw);
// The copy's drive, history and per-copy state of a remote that goes away or is rebuilt.
void ForgetRemoteCopy(NetworkGameSystem& system, uint64_t netId);
// Takes the remote out of byNetId and, under the exclusive lock, out of entityByNetId.
void RemoveRemoteEntity(NetworkGameSystem& system, uint64_t netId);
// One entry of a transform batch into its player's history or its car's state.
void ApplyTransformEntry(NetworkGameSystem& system, const Wire::TransformEntry& entry);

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

// The local player's vehicle, as the player action tracker reports it; any thread (off the
// game thread each posts itself to the game-thread queue).
// The vehicle the player mounted (empty: none); it is no longer a world car driven here.
void SetMountedVehicle(NetworkGameSystem& system, const Engine::Handle<Engine::IScriptable>& vehicle);
// The player left a car: a world car driven here is handed back.
void ReleaseRemoteVehicle(NetworkGameSystem& system, Engine::EntityID entity);
// The player sits in (or left) a remote player's car.
void SetRidingRemote(NetworkGameSystem& system, Engine::EntityID entity, bool riding);

}  // namespace Vantorel
