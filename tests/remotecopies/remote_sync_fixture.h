#pragma once
// The remote sync in the bundle's scripts: remote players' copies and cars in the stand-in world
// under their network ids (which the plug-in's "ResolveRemoteEntity" answers here, as it reads
// hexadecimal record ids with "ParseHexTweakDBID"), the sync lines
// and ticks as the plug-in hands them over, and what the scripts logged and sent.
#include <string>
#include <vector>

#include "platform/engine/entity.h"
#include "tests/scriptface/bundle_fixture.h"

namespace RemoteCopies {

// A record id as the worn lists write it: hexadecimal.
std::string Hex(Engine::TweakDBID id);

class RemoteSync : public ScriptFace::BundleScripts {
protected:
    void SetUp() override;
    void TearDown() override;

    // The shipped options' knobs for the copies' seats.
    void ShippedKnobs();
    // A copy or car standing for the remote network id, attached at once.
    Engine::Handle<Engine::Entity> Spawn(const char* record, const std::string& netId, Engine::Vector4 at);
    Engine::Handle<Engine::Entity> SpawnCopy(const std::string& netId, Engine::Vector4 at = {0, 0, 0, 1});
    Engine::Handle<Engine::Entity> SpawnCar(const std::string& netId, Engine::Vector4 at = {5, 0, 0, 1});
    // The copy replaced by a new one, as the plug-in does for "RespawnRemote".
    Engine::Handle<Engine::Entity> Respawn(const std::string& netId);

    void Line(const std::string& line);
    // Sync ticks, each with a world frame after it (0.25 s apart).
    void Ticks(int count);
    std::vector<std::string> Logs();
    bool HasLog(const std::string& text);
    std::vector<std::string> Respawned();
    Engine::Handle<Engine::IScriptable> Sync();
};

}  // namespace RemoteCopies
