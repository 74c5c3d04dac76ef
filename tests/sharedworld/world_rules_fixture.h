#pragma once
// The bundle's scripts with the world rules' own teleport for the shared world's tests (and the
// seams a suite names in realSeams_ before this SetUp): the local player on flat ground, cars made by record, the player seated in one, and the world
// system and the plug-in's log lines.
#include <string>
#include <vector>

#include "platform/engine/entity.h"
#include "tests/scriptface/bundle_fixture.h"

namespace SharedWorld {

class WorldRules : public ScriptFace::BundleScripts {
protected:
    using Object = Engine::Handle<Engine::IScriptable>;

    void SetUp() override;
    void SetActive(bool active) { Program("VantorelMP_IsActive", ScriptVM::Answer::Value(active)); }
    void TearDown() override;

    // A car of the game's traffic at the position, in the world from the next frame.
    Engine::Handle<Engine::Entity> Car(Engine::Vector4 position);
    // A vehicle object that only carries the id, for what reads the id alone.
    Object CarWithHash(uint64_t hash);
    bool SeatPlayer(const Engine::Handle<Engine::Entity>& car);
    bool Seated();
    Engine::Vector4 PlayerPosition();
    void MovePlayer(Engine::Vector4 position);
    Object World();
    std::vector<std::string> Logs();

    Engine::Handle<Engine::Entity> player_;
    uint64_t lastId_ = 0x9000;
};

}  // namespace SharedWorld
