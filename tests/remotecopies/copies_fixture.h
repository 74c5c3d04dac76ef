#pragma once
// The bundle's scripts loaded with the local player in the world, and remote copies as the
// plug-in spawns them: NPCs in the world under their entity ids.
#include "platform/engine/entity.h"
#include "platform/engine/game_world.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/world.h"
#include "tests/sessionframe/session_fixture.h"

namespace RemoteCopies {

inline const Engine::EntityID kPlayer{0x7};

// An NPC in the world at the origin facing along +Y, attached, with its locomotion and graph.
inline Engine::Handle<Engine::IScriptable> SpawnAnimatedNpc(Engine::EntityID id) {
    Engine::Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
    npc->entityId = id;
    npc->SetWorldPosition({0, 0, 0, 1});
    Engine::AddLocomotion(*npc.Get());
    Engine::AddWorldEntity(Engine::Handle<Engine::Entity>(npc.Get()));
    Engine::StepWorld(0.01f);
    return Engine::Handle<Engine::IScriptable>(npc.Get());
}

class CopyScripts : public SessionFrame::SessionScripts {
protected:
    void SetUp() override {
        SessionScripts::SetUp();
        player_ = Object(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}));
    }

    void TearDown() override {
        Engine::ClearWorldEntities();
        SessionScripts::TearDown();
    }

    static Object Copy(Engine::EntityID id) {
        Engine::Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
        npc->entityId = id;
        Engine::AddWorldEntity(Engine::Handle<Engine::Entity>(npc.Get()));
        return Object(npc);
    }

    Object player_;
};

}  // namespace RemoteCopies
