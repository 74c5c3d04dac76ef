/*
 * Loads the scripts once per suite into a shared bundle and gives each test a new game in it.
 * StartSuite must run before the first SetUp, which renews the game, spawns the player, sets
 * default answers and starts the character. Tests then push packets or frames in and read the
 * recorded calls back.
 */
#include "tests/scriptface/played_suite.h"

#include "platform/engine/camera_system.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/world.h"
#include "tests/scriptface/game_thread_natives.h"

namespace ScriptFace {
namespace {

constexpr Engine::EntityID kPlayer{0x54};

}  // namespace

void PlayedBundle::Start(const std::string& probes) {
    SuiteBundle::Start({"tests/scriptface/played", probes});
    TakeOverRunLater();
}

void PlayedBundle::Fresh() {
    DropQueuedLater();
    FreshGame();
}

void PlayedSuite::StartSuite(const std::string& probes) {
    bundle_ = new PlayedBundle();
    bundle_->Start(probes);
}

void PlayedSuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    // The pointer is shared by every derived suite; null lets SetUp's assertion catch one that
    // skipped StartSuite.
    bundle_ = nullptr;
}

void PlayedSuite::SetUp() {
    ASSERT_NE(bundle_, nullptr);
    // Set before Fresh, so scripts that ask while the new game comes up already get true.
    Bundle().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
    Bundle().Fresh();
    Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    Engine::SetCameraPosition({0, 0, 1.6f, 1});
    Engine::SetCameraForward({0, 1, 0, 0});
    Defaults();
    // Runs after Defaults, so calls it causes stay in the test's recording.
    Call(System("Vantorel.Characters.VantorelCharacterSystem"), "TestPlay", Engine::String("Ann"), Engine::String("Lee"), int32_t{42});
    EXPECT_EQ(Bundle().Errors(), "");
}

void PlayedSuite::TearDown() {
    // EXPECT lets the clean-up below run even after a failure.
    EXPECT_EQ(Bundle().Errors(), "");
    DropQueuedLater();
    Engine::RemoveLocalPlayer();
    Engine::ClearWorldEntities();
}

void PlayedSuite::Defaults() {
    Bundle().Forget();
    PageReady(false);
    PageFocused(false);
    Answer("NetworkGameSystem.SendCharacterPacket", true);
}

void PlayedSuite::Packet(const std::string& text) { Bundle().CallNetVoid("OnCharacterPacket", Engine::String(text)); }

void PlayedSuite::Wait(double seconds) {
    // Rounds to the nearest frame: 0.15 / 0.05 gives 2.9999999999999996, which a bare cast would
    // cut to 2.
    int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) Engine::BeginFrame(kFrame);
}

void PlayedSuite::StopPlaying() { Call(System("Vantorel.Characters.VantorelCharacterSystem"), "TestStopPlaying"); }

Lines PlayedSuite::Commands() {
    Lines commands;
    for (const std::string& text : Bundle().SentTexts()) {
        // "CMD|/biz" yields "/biz"; "UI|n|0" is skipped.
        if (text.starts_with("CMD|")) commands.push_back(text.substr(4));
    }
    return commands;
}

Lines PlayedSuite::Emitted(const std::string& event) {
    Lines data;
    for (const ScriptVM::RecordedCall& call : Bundle().CallsOf("VantorelUI_Emit")) {
        if (call.arguments.at(0).get<std::string>() == event) data.push_back(call.arguments.at(1).get<std::string>());
    }
    return data;
}

std::string PlayedSuite::MessageText() {
    std::optional<Engine::SimpleScreenMessage> message = Message();
    // Empty for no message and for a blank one; Message() tells them apart.
    return message ? std::string(message->message.c_str()) : std::string();
}

Object PlayedSuite::System(const std::string& name) { return Engine::FindScriptableSystem(Engine::CName(name)); }

}  // namespace ScriptFace
