#pragma once
// The RP core in the bundle's scripts: its system, the texts it is handed and the lines it
// sends. Its receivers are the probes of tests/scriptface/probes/Rp.reds, which note what
// reaches them and decline everything unless a test programs their answer.
#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_systems.h"
#include "tests/scriptface/bundle_fixture.h"

namespace SessionFrame {

class RpCore : public ScriptFace::BundleScripts {
protected:
    static constexpr float kPlayerYaw = 123.46f;

    // A player facing kPlayerYaw and a server that takes every line.
    void LoadRp(bool active = true) {
        Load(active);
        for (const char* answer : {"TestVoiceTakes", "TestAdminTakes", "TestMenuTakes", "TestIsAdmin", "TestPageToast", "TestPageCommand"}) {
            Program(answer, ScriptVM::Answer::Value(false));
        }
        Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
        Program("VantorelLua_Command", ScriptVM::Answer::Value(false));
        Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, {10, 20, 30, 1}, kPlayerYaw);
        rp_ = Engine::FindScriptableSystem(Engine::CName("Vantorel.Rp.VantorelRpSystem"));
        ASSERT_TRUE(rp_);
        Recording().Clear();
    }

    // A fresh machine and game, for a table case of its own.
    void Reload(bool active) {
        rp_ = {};
        BundleScripts::TearDown();
        BundleScripts::SetUp();
        LoadRp(active);
    }

    void Answer(const char* member, bool value) { Program(member, ScriptVM::Answer::Value(value)); }

    bool Packet(const std::string& text) { return CallMethod<bool>(rp_, "OnPacket", Engine::String(text)); }
    void Type(const std::string& text, int32_t replyId = 0) { CallMethodVoid(rp_, "SendChat", Engine::String(text), replyId); }
    void Message(const std::string& text) { CallMethodVoid(rp_, "AddLocalMessage", Engine::String(text)); }

    std::vector<std::string> Texts(const std::string& member) {
        std::vector<std::string> texts;
        for (const nlohmann::json& text : FirstArguments(member)) texts.push_back(text.get<std::string>());
        return texts;
    }
    std::vector<std::string> Sent() { return Texts("NetworkGameSystem.SendCharacterPacket"); }

    // What reached the receivers and the server since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> taken = Notes();
        for (const std::string& line : Sent()) taken.push_back("sent " + line);
        Recording().Clear();
        return taken;
    }

    Engine::ScriptGameInstance Game() const { return {Engine::CurrentGameInstance(), nullptr}; }

    Engine::Handle<Engine::IScriptable> rp_;
};

}  // namespace SessionFrame
