/*
 * Drives the remote sync from outside and reads back what it did. Line and Ticks call the scripts'
 * packet and tick handlers, while Spawn and Respawn change the world those handlers look at. Logs,
 * HasLog and Respawned read the recorded native calls, which pile up until a test clears the
 * recording, so a test that checks one step clears it just before. Requests to the plug-in are
 * recorded but not carried out; the test does that itself.
 */
#include "tests/remotecopies/remote_sync_fixture.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/delay_system.h"
#include "platform/engine/entity_events.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/remote_natives.h"

namespace RemoteCopies {

// Digits only, without a prefix or leading zeros: 255 gives "ff". The longest 64-bit value takes
// 16 digits, which fits the buffer with its end mark.
std::string Hex(Engine::TweakDBID id) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(id.value));
    return text;
}

void RemoteSync::SetUp() {
    BundleScripts::SetUp();
    AddRemoteLookups();
    Load();
    ShippedKnobs();
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("npc"));
    Program("NetworkGameSystem.IsRemoteKnown", ScriptVM::Answer::Value(true));
    Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
    // Placed 50 m from the origin, where copies stand by default, so the local player is not among
    // the copies and cars.
    Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, {0, -50, 0, 1});
}

// The world outlives the engine's game instance: copies of one test must not stand in the next.
void RemoteSync::TearDown() {
    Engine::ClearWorldEntities();
    BundleScripts::TearDown();
}

void RemoteSync::ShippedKnobs() { SetKnob("copydrive_ai", 0); }

Engine::Handle<Engine::Entity> RemoteSync::Spawn(const char* record, const std::string& netId, Engine::Vector4 at) {
    Engine::Handle<Engine::Entity> entity = Engine::SpawnFromRecord(Engine::TweakDBIdOf(record), at, {0, 0, 0, 1}, netId);
    // A short world step attaches the entity before it is returned. No sync tick runs here, so
    // spawning does not use up any of the ticks a test counts.
    Engine::StepWorld(0.016f);
    return entity;
}

Engine::Handle<Engine::Entity> RemoteSync::SpawnCopy(const std::string& netId, Engine::Vector4 at) {
    return Spawn("Character.CitizenRichMaleCasual", netId, at);
}

Engine::Handle<Engine::Entity> RemoteSync::SpawnCar(const std::string& netId, Engine::Vector4 at) {
    return Spawn("Vehicle.v_standard2_archer_hella_player", netId, at);
}

// Removes whatever stands under the id, cars included, and puts the new copy where the last of
// them stood. With nothing under the id the copy appears at the origin.
Engine::Handle<Engine::Entity> RemoteSync::Respawn(const std::string& netId) {
    Engine::Vector4 at{0, 0, 0, 1};
    for (const Engine::Handle<Engine::Entity>& entity : Engine::WorldEntities()) {
        if (entity->networkId != netId) continue;
        at = entity->WorldPosition();
        Engine::RemoveWorldEntity(entity->entityId);
    }
    return SpawnCopy(netId, at);
}

void RemoteSync::Line(const std::string& line) { CallNetVoid("OnSyncPacket", Engine::String(line)); }

void RemoteSync::Ticks(int count) {
    for (int i = 0; i < count; ++i) {
        // The sync tick comes first, so what it asks of the world has had one frame to happen when
        // Ticks returns. Four ticks make one second.
        CallNetVoid("OnSyncTick");
        Engine::BeginFrame(0.25);
        Engine::StepWorld(0.25f);
    }
}

std::vector<std::string> RemoteSync::Logs() {
    std::vector<std::string> lines;
    for (const nlohmann::json& text : FirstArguments("NetworkGameSystem.Log")) lines.push_back(text.get<std::string>());
    return lines;
}

bool RemoteSync::HasLog(const std::string& text) {
    std::vector<std::string> lines = Logs();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// One id for each request, in the order they were made, so a repeated respawn shows up as a
// repeated id.
std::vector<std::string> RemoteSync::Respawned() {
    std::vector<std::string> ids;
    for (const nlohmann::json& id : FirstArguments("NetworkGameSystem.RespawnRemote")) ids.push_back(id.get<std::string>());
    return ids;
}

Engine::Handle<Engine::IScriptable> RemoteSync::Sync() {
    return Engine::FindScriptableSystem(Engine::CName("Vantorel.Network.Managers.VantorelRemoteSync"));
}

}  // namespace RemoteCopies
