#include "bench/scriptface/character_stage.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/camera_system.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/class_type.h"
#include "platform/engine/customization_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"
#include "platform/engine/world.h"
#include "bench/scriptface/session_start.h"
#include "tests/scriptface/bundle_machine.h"

namespace CharacterStage {
namespace {

constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kSyncFrames = 15;   // 0.25 s
constexpr int kTurnFrames = 3;    // the page sends a drag at most every 50 ms
constexpr int kPickFrames = 120;  // 2 s
constexpr int kListFrame = 100;   // the screen has opened by then
constexpr int kStageFramesAtMost = 1200;
constexpr Engine::EntityID kPlayer{0x51};
const char* const kSystem = "Vantorel.Characters.VantorelCharacterSystem";
// Two characters with stored looks, so that each shown one dresses its own figure.
const char* const kList =
    "LIST|3~7|Ann|Lee|f|||0|texas|12|L:1:f:ann~9|Max|Orlov|m|||0|ussr|34|L:1:m:max";

// The plug-in's answers: the texts sent, the avatar mode "look" with each look applied at once and
// built, no saved look restored.
void ProgramPlugIn(ScriptVM::Recorder& recording) {
    recording.Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
    recording.Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("look"));
    recording.Program("NetworkGameSystem.CaptureLook", ScriptVM::Answer::Value("L:1:m:own"));
    recording.Program("NetworkGameSystem.ApplyLook", ScriptVM::Answer::Value(1));
    recording.Program("NetworkGameSystem.LookBuilt", ScriptVM::Answer::Value(true));
    recording.Program("NetworkGameSystem.LookRestore", ScriptVM::Answer::Value(false));
}

// The look records that the plug-in clones at the game's start; the figures of stored looks are
// spawned from them.
void AddLookRecords() {
    Engine::Class* type = Engine::TypeSystem::Get().GetClass("gamedataCharacter_Record");
    Engine::TweakDB::Get().CreateRecord(Engine::TweakDBIdOf("Character.VantorelLookFemale"), type);
    Engine::TweakDB::Get().CreateRecord(Engine::TweakDBIdOf("Character.VantorelLookMale"), type);
}

float Length(Engine::Vector4 v) {
    return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

}  // namespace

StageSession::StageSession(bool browsing) : browsing_(browsing) {
    scripts_ = ScriptFace::StartBundleScripts();
    ProgramPlugIn(scripts_->Recording());
    Engine::CreateGameInstance();
    network_ = ScriptFace::CreateNetworkSystem();
    ScriptFace::SetConnected(network_);
    AddLookRecords();
    Engine::PlayerCustomization customization;
    customization.state = Engine::MakeCustomizationState({});
    Engine::SetPlayerCustomization(customization);
    player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    characters_ = Engine::FindScriptableSystem(Engine::CName(kSystem));
    // The screen opens 1.5 s after the spawn and asks for the list; the stage then walks the
    // vistas (none has ground here) and keeps the last, where the preview comes on.
    bool played = true;
    int frame = 0;
    auto advance = [&] {
        played = scripts_->PlayFrame(network_, kFrameSeconds, IsSyncFrame(frame++)) && played;
        Engine::StepWorld(kFrameSeconds);
    };
    while (frame < kListFrame)
        advance();
    Engine::String list(kList);
    played = ScriptFace::CallNetwork(network_, "OnCharacterPacket", {Engine::Arg(list)}) && played;
    while (frame < kStageFramesAtMost && !PreviewOn())
        advance();
    ready_ = played && PreviewOn();
}

StageSession::~StageSession() {
    player_ = {};
    characters_ = {};
    ScriptFace::StopSession();
}

bool StageSession::IsSyncFrame(int index) {
    return index % kSyncFrames == 0;
}

bool StageSession::Frame(int index) {
    bool ok = true;
    if (browsing_ && index % kTurnFrames == 0)
        ok = OnWeb("chars:turn", "2.5");
    if (browsing_ && index % kPickFrames == kPickFrames - 1) {
        ok = OnWeb("chars:pick", picks_ % 2 == 0 ? "1" : "0") && ok;
        ++picks_;
    }
    return scripts_->PlayFrame(network_, kFrameSeconds, IsSyncFrame(index)) && ok;
}

bool StageSession::DidWork() {
    size_t dressed = scripts_->Recording().CallsOf("NetworkGameSystem.ApplyLook").size();
    float pulledOut = Length(Engine::CameraLocalPosition());
    // The first figure, and one for each pick but the last, which comes too late to rebuild.
    size_t figures = browsing_ ? static_cast<size_t>(picks_) : 1;
    if (ready_ && PreviewOn() && pulledOut > 0.5f && dressed >= figures)
        return true;
    std::fprintf(stderr,
                 "the stage did not do its work: stage reached %d, preview on %d, camera %.2f m "
                 "out, %zu of %zu figures dressed\n",
                 ready_, PreviewOn(), pulledOut, dressed, figures);
    return false;
}

// A page command of the character screen, as the page pump hands it to the system.
bool StageSession::OnWeb(const char* event, const char* payload) {
    Engine::String name(event), data(payload);
    Engine::ScriptArgument arguments[] = {Engine::Arg(name), Engine::Arg(data)};
    return Engine::CallMethod(&Engine::ExecuteFunction, characters_.Get(), Engine::CName("OnWeb"),
                              nullptr, arguments);
}

bool StageSession::PreviewOn() {
    bool on = false;
    Engine::ScriptArgument result = Engine::Arg(on);
    Engine::CallMethod(&Engine::ExecuteFunction, characters_.Get(), Engine::CName("IsPreviewOn"),
                       &result, {});
    return on;
}

}  // namespace CharacterStage
