/*
 * Plays a character for the factions' suites on one script bundle that a whole suite shares. SetUp
 * starts a fresh game with the player at the origin and lets a character play; a test then sends
 * texts with Packet, runs frames with Wait and reads the scripts' answers through Commands,
 * Emitted and MessageText. These read what the bundle recorded since Defaults last ran, so a test
 * calls Defaults where its own count begins.
 */
#include "tests/factions/factions_fixture.h"

#include "platform/engine/camera_system.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/world.h"
#include "tests/scriptface/game_thread_natives.h"

namespace Factions {
namespace {

constexpr Engine::EntityID kPlayer{0x54};

}  // namespace

void LoadedFactions::Start() {
    SuiteBundle::Start("tests/factions/probes");
    ScriptFace::TakeOverRunLater();
}

void LoadedFactions::Fresh() {
    // Goes before the new game, so that no call queued in the last one runs in it.
    ScriptFace::DropQueuedLater();
    FreshGame();
}

void FactionsSuite::SetUpTestSuite() {
    bundle_ = new LoadedFactions();
    bundle_->Start();
}

void FactionsSuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    bundle_ = nullptr;
}

void FactionsSuite::SetUp() {
    ASSERT_NE(bundle_, nullptr);
    Bundle().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
    Bundle().Fresh();
    Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    Engine::SetCameraPosition({0, 0, 1.6f, 1});
    // Faces along +y, so tests put things ahead of the player with a positive y and behind with a
    // negative one.
    Engine::SetCameraForward({0, 1, 0, 0});
    Defaults();
    Call(System("Vantorel.Characters.VantorelCharacterSystem"), "TestPlay", Engine::String("Ann"), Engine::String("Lee"), int32_t{42});
    EXPECT_EQ(Bundle().Errors(), "");
}

void FactionsSuite::TearDown() {
    EXPECT_EQ(Bundle().Errors(), "");
    ScriptFace::DropQueuedLater();
    Engine::RemoveLocalPlayer();
    Engine::ClearWorldEntities();
}

// Also undoes a test's PageReady(true) and PageFocused(true): a test that wants the page sets them
// again afterwards.
void FactionsSuite::Defaults() {
    Bundle().Forget();
    PageReady(false);
    PageFocused(false);
    Answer("NetworkGameSystem.SendCharacterPacket", true);
}

void FactionsSuite::Packet(const std::string& text) { Bundle().CallNetVoid("OnCharacterPacket", Engine::String(text)); }

void FactionsSuite::Wait(double seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame: a quotient of 29.99 gives 30 frames,
    // not 29.
    int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) Engine::BeginFrame(kFrame);
}

void FactionsSuite::StopPlaying() { Call(System("Vantorel.Characters.VantorelCharacterSystem"), "TestStopPlaying"); }

Lines FactionsSuite::Commands() {
    Lines commands;
    for (const std::string& text : Bundle().SentTexts()) {
        // "CMD|/duty" is returned as "/duty"; sent texts of other kinds are skipped.
        if (text.starts_with("CMD|")) commands.push_back(text.substr(4));
    }
    return commands;
}

Lines FactionsSuite::Emitted(const std::string& event) {
    Lines data;
    for (const ScriptVM::RecordedCall& call : Bundle().CallsOf("VantorelUI_Emit")) {
        if (call.arguments.at(0).get<std::string>() == event) data.push_back(call.arguments.at(1).get<std::string>());
    }
    return data;
}

std::string FactionsSuite::MessageText() {
    std::optional<Engine::SimpleScreenMessage> message = Message();
    // Empty for no message as well as for an empty one; Message() tells them apart.
    return message ? std::string(message->message.c_str()) : std::string();
}

Object FactionsSuite::System(const std::string& name) { return Engine::FindScriptableSystem(Engine::CName(name)); }

}  // namespace Factions
