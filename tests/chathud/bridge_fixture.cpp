#include "tests/chathud/bridge_fixture.h"

#include "platform/engine/blackboard_definitions.h"
#include "platform/engine/blackboards.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/script_systems.h"

namespace ChatHud {

void HudBridge::SetUp() {
    ChatSuite::SetUp();
    web_ = Method<Object>(rp_, "TestFreshWeb");
    ASSERT_TRUE(web_);
    Call(Characters(), "TestPlay", Engine::String("Ann"), Engine::String("Lee"), int32_t{42});
    Answer("VantorelUI_IsReady", true);
    Answer("VantorelUI_IsFocused", false);
    Engine::HoldInRightHand(Engine::TweakDBID{});
    // The last test's bridge went away with the game's pieces as it left them.
    Probe("TestGameResetsEntries");
}

void HudBridge::TearDown() {
    Call(Characters(), "TestStopPlaying");
    if (Engine::LocalPlayer()) {
        for (const char* field : {"Vision", "SceneTier", "Zoom", "UpperBody"}) SetPlayerState(field, 0);
    }
    for (const char* definition : {"UI_SystemDef", "PhotoModeDef", "BraindanceBlackboardDef"}) {
        if (auto board = Engine::GlobalBlackboard(Engine::CName(definition))) {
            board->SetInt("IsInMenu", 0);
            board->SetInt("IsActive", 0);
            board->SetInt("IsActiveBraindance", 0);
        }
    }
    web_ = {};
    ChatSuite::TearDown();
}

Object HudBridge::Characters() { return Engine::FindScriptableSystem(Engine::CName("Vantorel.Characters.VantorelCharacterSystem")); }

void HudBridge::Step(int ticks) {
    for (int i = 0; i < ticks; ++i) {
        Engine::BeginFrame(0.1);
        Call(web_, "Tick");
    }
}

void HudBridge::FromPage(const std::string& event, const std::string& data) {
    Call(web_, "OnWeb", Engine::String(event), Engine::String(data));
}

void HudBridge::Link(const std::string& mode) {
    Step();
    ASSERT_FALSE(Sent("hud:hello").empty());
    FromPage("hud:ready", mode);
}

std::vector<std::string> HudBridge::Sent(const std::string& event) {
    std::vector<std::string> data;
    for (const ScriptVM::RecordedCall& call : Bundle().CallsOf("VantorelUI_Emit")) {
        if (call.arguments.at(0).get<std::string>() == event) data.push_back(call.arguments.at(1).get<std::string>());
    }
    return data;
}

nlohmann::json HudBridge::LastState() {
    std::vector<std::string> states = Sent("hud:state");
    if (states.empty()) return nullptr;
    return nlohmann::json::parse(states.back());
}

std::vector<std::string> HudBridge::Messages() {
    std::vector<std::string> texts;
    std::string visible = Visible(10);
    size_t at = 0;
    while (at <= visible.size() && !visible.empty()) {
        size_t end = visible.find('\n', at);
        texts.push_back(visible.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return texts;
}

void HudBridge::SetBoard(const char* definition, const char* field, int value) {
    Engine::GlobalBlackboard(Engine::CName(definition))->SetInt(field, value);
}

void HudBridge::SetPlayerState(const char* field, int value) {
    Engine::Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer();
    ASSERT_TRUE(player);
    Engine::LocalBlackboard(player->entityId, Engine::kPlayerStateMachine)->SetInt(field, value);
}

}  // namespace ChatHud

namespace ChatHud {

void HudBridge::SetHealth(float percent) {
    Engine::Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer();
    ASSERT_TRUE(player);
    Bundle().CallGlobalVoid("Vantorel.Network.Managers.VantorelSetHealth", Engine::ScriptGameInstance{Engine::CurrentGameInstance()}, player->entityId,
                            percent);
}

}  // namespace ChatHud
