#pragma once
// The game's API declaration files in a strict test machine, over a started engine: a test loads
// a small script after them and then starts the game instance. The world's entities go with
// each test.
#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "platform/scriptvm/script_test_fixture.h"
#include "tests/scriptface/bundle_machine.h"

namespace ScriptPlatform {

// The local player's id in these tests.
inline constexpr Engine::EntityID kPlayer{7};

// A remote player's copy as the plug-in spawns one: attached at the next world step.
inline Engine::Handle<Engine::Entity> SpawnCopy() {
    return Engine::SpawnFromRecord(Engine::TweakDBIdOf("Character.Panam"), {3, 4, 0, 1}, {0, 0, 0, 1}, "42");
}

// An entity as a script argument.
inline Engine::Handle<Engine::IScriptable> Scriptable(const Engine::Handle<Engine::Entity>& entity) {
    return Engine::Handle<Engine::IScriptable>(entity.Get());
}

class GameApiScripts : public ScriptVM::Testing::ScriptMachineTest {
protected:
    std::vector<ScriptVM::SourceFile> Declarations() const override { return ScriptFace::BundleMachineOptions().declarations; }

    void SetUp() override { Engine::StartEngine(); }
    void TearDown() override {
        Engine::ClearWorldEntities();
        Engine::StopEngine();
        ScriptMachineTest::TearDown();
    }

    // The script loads whole, then the game instance starts.
    void LoadGame(const std::string& script) {
        ScriptVM::LoadReport report = LoadText(script);
        ASSERT_EQ(report.leftOut, 0u) << Errors();
        Engine::CreateGameInstance();
    }
};

}  // namespace ScriptPlatform
