#pragma once
// The remote-entity registry's work: transform entries into the players' histories and the
// cars' states, timed moves, respawns and pending equipment, and the natives the scripts use
// to mark remote players. Game thread, except where a native says otherwise.
#include <cstdint>
#include <string>

#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"
#include "plugin/core/wire/transform_batch.h"

namespace Vantorel {

class NetworkGameSystem;

// Releases the copy drive's hold on the remote; true when its engine AI was stopped, so that its
// copy must be spawned again to move.
bool ForgetRemoteCopy(NetworkGameSystem& system, uint64_t netId);
// Takes the remote out of byNetId and, under the exclusive lock, out of entityByNetId; what the
// remote's game entity had as a car (its history, follower and smoothing records) goes with it.
void RemoveRemoteEntity(NetworkGameSystem& system, uint64_t netId);
// One entry of a transform batch into its player's history or its car's state. Entries of ids
// the server has not announced are dropped.
void ApplyTransformEntry(NetworkGameSystem& system, const Wire::TransformEntry& entry);

// Tick steps: the timed moves of TeleportEntity (one teleport a tick) and the equipment waiting
// for its copy.
void UpdatePuppetInterpolation(NetworkGameSystem& system, float dt);
void ApplyRemoteEquipment(NetworkGameSystem& system);

// Natives (network ids are decimal texts). Off the game thread each but IsRemoteKnown posts
// itself to the game-thread queue; IsRemoteKnown answers true there at once (the scripts keep
// what they are not told to drop).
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
