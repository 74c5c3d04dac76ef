#pragma once
// The poses in the bundle's scripts: the local player at the origin facing kPlayerYaw and playing
// a character, the plug-in's timers queued and run as the 0.1 s step, remote copies in the
// stand-in world under their network ids, the camera's members answered by the probes of
// tests/thirdperson/probes, and what the scripts sent, logged and spawned.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/delay_system.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/workspots.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/remote_natives.h"
#include "tests/scriptface/bundle_fixture.h"
#include "tests/scriptface/game_thread_natives.h"
#include "tests/thirdperson/local_player.h"

namespace ThirdPerson {

inline constexpr float kPlayerYaw = 30;

class EmoteScripts : public ScriptFace::BundleScripts {
protected:
    using Object = Engine::Handle<Engine::IScriptable>;

    void SetUp() override {
        BundleScripts::SetUp();
        ScriptFace::AddGameThreadCheck();
        ScriptFace::TakeOverRunLater();
        RemoteCopies::AddRemoteLookups();
        moreProbes_ = {"tests/thirdperson/probes/emotes"};
        Load();
        for (const char* answer : {"TestChatPlaying", "TestCameraComesOn"}) Program(answer, ScriptVM::Answer::Value(true));
        Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
        player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}, kPlayerYaw);
        emotes_ = CallStatic<Object>("Vantorel.Social.VantorelEmoteSystem", "Get", Game());
        ASSERT_TRUE(emotes_);
    }

    void TearDown() override {
        player_ = {};
        emotes_ = {};
        Engine::ClearWorldEntities();
        BundleScripts::TearDown();
        ScriptFace::RemoveGameThreadNatives();
    }

    static Engine::ScriptGameInstance Game() { return {Engine::CurrentGameInstance(), nullptr}; }

    bool Packet(const std::string& text) { return CallMethod<bool>(emotes_, "OnPacket", Engine::String(text)); }
    void PlayLocal(const std::string& id) { CallMethodVoid(emotes_, "PlayLocal", Engine::String(id)); }
    void StopLocal(bool notify) { CallMethodVoid(emotes_, "StopLocal", notify); }
    std::string CurrentLocal() { return CallMethod<Engine::String>(emotes_, "CurrentLocal"); }
    // The running pose of that network id ("" the own, "double" the double's); empty when none.
    Object PlayOf(const std::string& netId) { return CallMethod<Object>(emotes_, "PlayOf", Engine::String(netId)); }

    // One step: 0.1 s of the clock and the world, then the queued timers.
    void Tick() {
        Engine::BeginFrame(0.1);
        Engine::StepWorld(0.1f);
        ScriptFace::RunQueuedLater();
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) Tick();
    }
    // Steps until that many seconds of the clock passed since `from`.
    void TicksUntil(double from, double seconds) {
        while (Engine::CurrentEngineTime().Seconds() - from < seconds - 1e-6) Tick();
    }
    static double Now() { return Engine::CurrentEngineTime().Seconds(); }

    // A remote player's copy, attached at once.
    static Engine::Handle<Engine::Entity> SpawnCopy(const std::string& netId, Engine::Vector4 at) {
        Engine::Handle<Engine::Entity> copy =
            Engine::SpawnFromRecord(Engine::TweakDBIdOf("Character.CitizenRichMaleCasual"), at, {0, 0, 0, 1}, netId);
        Engine::StepWorld(0.f);
        return copy;
    }
    // The copy replaced by a new one at its place, as the plug-in does for "RespawnRemote".
    static Engine::Handle<Engine::Entity> Respawn(const Engine::Handle<Engine::Entity>& copy) {
        Engine::RemoveWorldEntity(copy->entityId);
        return SpawnCopy(copy->networkId, copy->WorldPosition());
    }

    // The pose devices in the world.
    static std::vector<Engine::Handle<Engine::Entity>> Devices() {
        std::vector<Engine::Handle<Engine::Entity>> devices;
        for (const Engine::Handle<Engine::Entity>& entity : Engine::WorldEntities()) {
            if (std::find(entity->tags.begin(), entity->tags.end(), Engine::CName("VantorelEmote")) != entity->tags.end()) devices.push_back(entity);
        }
        return devices;
    }
    // The device whose workspot holds the entity; 0 when none does.
    static uint64_t HeldBy(Engine::EntityID entity) { return Engine::WorkspotDeviceOf(entity).hash; }

    std::vector<std::string> Texts(const std::string& member) {
        std::vector<std::string> texts;
        for (const nlohmann::json& text : FirstArguments(member)) texts.push_back(text.get<std::string>());
        return texts;
    }
    std::vector<std::string> Sent() { return Texts("NetworkGameSystem.SendCharacterPacket"); }
    std::vector<std::string> Logs() { return Texts("NetworkGameSystem.Log"); }
    // The copy holds, as "netId on" or "netId off", in order.
    std::vector<std::string> Holds() {
        std::vector<std::string> holds;
        for (const ScriptVM::RecordedCall& call : CallsOf("NetworkGameSystem.SetPuppetMounted")) {
            holds.push_back(call.arguments[0].get<std::string>() + (call.arguments[1].get<bool>() ? " on" : " off"));
        }
        return holds;
    }

    Engine::Handle<Engine::PlayerPuppet> player_;
    Object emotes_;
};

}  // namespace ThirdPerson
