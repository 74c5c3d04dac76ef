#pragma once
// The bundle's scripts for the doors, lifts and interiors: the real interiors beside the other
// probes, the plug-in's game-thread check, the local player's id, and the game's objects made by
// their class names.
#include "platform/engine/game_instance.h"
#include "platform/engine/type_system.h"
#include "tests/scriptface/bundle_fixture.h"
#include "tests/scriptface/game_thread_natives.h"

namespace SharedWorld {

inline constexpr Engine::EntityID kPlayer{0x7};

class DoorsScripts : public ScriptFace::BundleScripts {
protected:
    using Object = Engine::Handle<Engine::IScriptable>;

    void SetUp() override {
        BundleScripts::SetUp();
        ScriptFace::AddGameThreadCheck();
        realSeams_ = {"World/Interiors.reds"};
    }

    void TearDown() override {
        ScriptFace::DropQueuedLater();
        BundleScripts::TearDown();
        ScriptFace::RemoveGameThreadNatives();
    }

    static Object Make(const char* className) { return Object(Engine::TypeSystem::Get().GetClass(className)->CreateInstance()); }
    static Engine::ScriptGameInstance Game() { return {Engine::CurrentGameInstance(), nullptr}; }
};

}  // namespace SharedWorld
