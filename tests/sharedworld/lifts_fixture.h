#pragma once
// The bundle's scripts for the lift floors and the floor scan: the real teleport and interiors,
// the plug-in's timers queued for the test to run, the local player standing at the origin as it
// enters the world, static slabs and blocks for the rays, and what the scripts sent to the server
// and wrote to the plug-in's log.
#include <string>
#include <vector>

#include "platform/engine/box_world.h"
#include "platform/engine/game_world.h"
#include "tests/sharedworld/doors_fixture.h"

namespace SharedWorld {

class LiftScripts : public DoorsScripts {
protected:
    void SetUp() override {
        DoorsScripts::SetUp();
        realSeams_ = {"World/Interiors.reds", "World/Teleport.reds"};
        moreProbes_ = {"tests/sharedworld/probes"};
        ScriptFace::TakeOverRunLater();
        Load();
        player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    }

    void TearDown() override {
        player_ = {};
        DoorsScripts::TearDown();
    }

    // A static block by its centre and half sizes.
    static void Block(Engine::Vector4 centre, Engine::Vector4 half) {
        Engine::AddWorldBox(Engine::CName("Static"), {.centre = centre, .halfExtents = half});
    }
    // A static slab 6 m square whose top is at the height.
    static void Slab(float x, float y, float top) { Block({x, y, top - 0.25f, 1}, {3, 3, 0.25f, 0}); }

    std::vector<std::string> FirstTexts(const std::string& member) {
        std::vector<std::string> texts;
        for (const nlohmann::json& text : FirstArguments(member)) texts.push_back(text.get<std::string>());
        return texts;
    }
    std::vector<std::string> Sent() { return FirstTexts("NetworkGameSystem.SendCharacterPacket"); }
    std::vector<std::string> Logs() { return FirstTexts("NetworkGameSystem.Log"); }

    Engine::Handle<Engine::PlayerPuppet> player_;
};

}  // namespace SharedWorld
