// What third person costs the game per frame: the player walks a street at 1.4 m/s, swaying his
// look, with third person on (the smooth wall check's five rays, the look double driven after him
// each frame) while 5 remote players' copies pose, for 600 frames at 60 frames a second in this
// process with the bundle's scripts and the plug-in active, its natives recording (its timers and
// game thread played by tests/scriptface/game_thread_natives.h, the double's look taken at once).
// Each frame makes the plug-in's calls: its due timers (the poses' 0.1 s step among them), the
// frame tick, and the sync tick every 0.25 s. A frame's time is the player's step (a few engine
// calls), the engine's frame (timers, events) and those calls; the world's step after it is not
// counted.
// The same frames then run in first person without poses, so that the ratio shows what the
// camera, its double and the poses add.
// Target: a mean under 80 microseconds a frame.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/box_world.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/customization_system.h"
#include "platform/engine/entity.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/rotations.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/value_types.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/remote_natives.h"
#include "tests/scriptface/bench_scripts.h"
#include "tests/scriptface/bundle_machine.h"
#include "tests/scriptface/game_thread_natives.h"
#include "tests/thirdperson/copy_records.h"
#include "tests/thirdperson/local_player.h"

namespace {

using Object = Engine::Handle<Engine::IScriptable>;

constexpr int kFrames = 600;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kSyncFrames = 15;  // 0.25 s
constexpr float kWalkSpeed = 1.4f;
constexpr float kEye = 1.65f;
constexpr float kStreetHalfWidth = 3;
constexpr float kStreetLength = 20;
constexpr double kTargetMeanMicros = 80;

// The remote players who pose, each with the pose his server line names, standing along the street.
struct Poser {
    const char* netId;
    const char* pose;
    Engine::Vector4 at;
};
const Poser kPosers[] = {{"1000", "dance", {-2, 3, 0, 1}},
                         {"1001", "sit", {2, 5, 0, 1}},
                         {"1002", "lean", {-2.5f, 8, 0, 1}},
                         {"1003", "clap", {2.5f, 11, 0, 1}},
                         {"1004", "cry", {-1.5f, 14, 0, 1}}};

// Log lines that show the work was done: the double shown and each copy in its pose.
const char* const kWorkLogs[] = {"[tpp] double shown after 7 frames, built true", "[emote] playing dance on 1000",
                                 "[emote] playing sit on 1001",  "[emote] playing lean on 1002",
                                 "[emote] playing clap on 1003", "[emote] playing cry on 1004"};

std::vector<ScriptVM::SourceFile> Scripts() {
    std::vector<ScriptVM::SourceFile> files = ScriptFace::BundleScriptFiles();
    for (ScriptVM::SourceFile& probe : ScriptFace::ScriptFilesIn("bench/thirdperson/probes")) files.push_back(std::move(probe));
    return files;
}

float Distance(Engine::Vector4 a, Engine::Vector4 b) { return std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }

// One game session in the engine, from the load to the engine's stop.
class Session {
public:
    explicit Session(bool thirdPerson) : thirdPerson_(thirdPerson) {
        Engine::StartEngine();
        ScriptFace::RegisterNetworkStandIn();
        RemoteCopies::AddRemoteLookups();
        ScriptFace::AddGameThreadCheck();
        ScriptFace::TakeOverRunLater();
        scripts_ = std::make_unique<ScriptFace::BenchScripts>(Scripts());
        ProgramLooks(scripts_->Recording());
        Engine::CreateGameInstance();
        network_ = ScriptFace::CreateNetworkSystem();
        ThirdPerson::CreateCopyRecords();
        Engine::PlayerCustomization customization;
        customization.state = Engine::MakeCustomizationState({});
        Engine::SetPlayerCustomization(customization);
        player_ = Engine::SpawnLocalPlayer(ThirdPerson::kPlayer, {0, 0, 0, 1});
        SpawnWorld();
        Walk(0);
        if (thirdPerson_) StartPoses();
    }

    ~Session() {
        player_ = {};
        ScriptFace::StopSession();
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Frame `index`: the player's step, then the engine's frame and the plug-in's calls; false
    // when a call did not run.
    bool Frame(int index) {
        Walk(index + 1);
        return scripts_->PlayFrame(network_, kFrameSeconds, IsSyncFrame(index));
    }

    static bool IsSyncFrame(int index) { return index % kSyncFrames == 0; }

    const ScriptFace::BenchScripts& Bundle() const { return *scripts_; }

    // Third person: the double shown and driven, the camera behind the player, the copies posing.
    // First person: the camera at its rest and no double driven.
    bool DidWork() {
        size_t drives = scripts_->Recording().CallsOf("NetworkGameSystem.DriveDouble").size();
        float behind = Distance(Engine::CameraLocalPosition(), {0, 0, 0, 1});
        if (!thirdPerson_) {
            if (drives == 0 && behind < 0.01f) return true;
            std::fprintf(stderr, "first person moved the camera (%.2f m) or drove a double (%zu times)\n", behind, drives);
            return false;
        }
        if (scripts_->Logged(kWorkLogs, std::size(kWorkLogs)) && drives >= kFrames / 2 && behind > 1.8f) return true;
        std::fprintf(stderr, "third person did not do its work: %zu drives, the camera %.2f m behind, or a log line missing\n", drives,
                     behind);
        return false;
    }

private:
    // The plug-in's look answers: the player's look captured, taken by the double at once and built.
    static void ProgramLooks(ScriptVM::Recorder& recording) {
        recording.Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("look"));
        recording.Program("NetworkGameSystem.CaptureLook", ScriptVM::Answer::Value("L:1:m:own"));
        recording.Program("NetworkGameSystem.ApplyLook", ScriptVM::Answer::Value(1));
        recording.Program("NetworkGameSystem.LookBuilt", ScriptVM::Answer::Value(true));
        recording.Program("NetworkGameSystem.DriveDouble", ScriptVM::Answer::Value(true));
    }

    // The street's walls that the camera's wall check looks for, a wall behind the start that
    // pulls the camera in at first, static boxes it does not look for, and the posing copies.
    void SpawnWorld() {
        Engine::CName collider("Collider"), fixed("Static");
        Engine::AddWorldBox(collider, {{0, -1.1f, 1.5f, 1}, {kStreetHalfWidth, 0.1f, 3, 0}, {0, 0, 0}});
        for (float side : {-1.0f, 1.0f}) {
            Engine::AddWorldBox(collider, {{side * (kStreetHalfWidth + 0.1f), kStreetLength / 2, 3, 1}, {0.1f, kStreetLength / 2, 3, 0}, {0, 0, 0}});
        }
        for (int i = 0; i < 10; ++i) {
            Engine::AddWorldBox(fixed, {{i % 2 == 0 ? -2.5f : 2.5f, 2.0f * i, 0.4f, 1}, {0.3f, 0.3f, 0.4f, 0}, {0, 0, 0}});
        }
        Engine::TweakDBID citizen = Engine::TweakDBIdOf("Character.CitizenRichMaleCasual");
        for (const Poser& poser : kPosers) Engine::SpawnFromRecord(citizen, poser.at, {0, 0, 0, 1}, poser.netId);
        Engine::StepWorld(kFrameSeconds);
    }

    // Third person switched on and the servers' pose lines, as the RP core hands them on.
    void StartPoses() {
        Object camera = Engine::FindScriptableSystem(Engine::CName("Vantorel.Camera.VantorelThirdPersonSystem"));
        Engine::CallMethod(&Engine::ExecuteFunction, camera.Get(), Engine::CName("Enable"), nullptr, {});
        Object emotes = Engine::FindScriptableSystem(Engine::CName("Vantorel.Social.VantorelEmoteSystem"));
        for (const Poser& poser : kPosers) {
            Engine::String line("EMOTE|" + std::string(poser.netId) + "|" + poser.pose);
            bool taken = false;
            Engine::ScriptArgument result = Engine::Arg(taken);
            Engine::ScriptArgument arguments[] = {Engine::Arg(line)};
            Engine::CallMethod(&Engine::ExecuteFunction, emotes.Get(), Engine::CName("OnPacket"), &result, arguments);
        }
    }

    // Where the player is after `step` frames: up the street, his look swaying 20 degrees to
    // either side; the first-person camera at his eye, looking his way.
    void Walk(int step) {
        float seconds = static_cast<float>(step) * kFrameSeconds;
        float yaw = 20 * std::sin(seconds * 0.8f);
        Engine::Vector4 feet{0, kWalkSpeed * seconds, 0, 1};
        player_->SetWorldPosition(feet);
        player_->SetWorldOrientation(Engine::ToQuaternion({0, 0, yaw}));
        Engine::SetCameraPosition({feet.X, feet.Y, feet.Z + kEye, 1});
        float radians = yaw * 3.14159265f / 180;
        Engine::SetCameraForward({-std::sin(radians), std::cos(radians), 0, 0});
    }

    bool thirdPerson_;
    std::unique_ptr<ScriptFace::BenchScripts> scripts_;
    Object network_;
    Engine::Handle<Engine::PlayerPuppet> player_;
};

void Print(const char* what, const ScriptFace::SessionFigures& figures) {
    std::printf("%-40s mean %8.2f us   p99 %8.2f us%s\n", what, figures.meanMicros, figures.p99Micros,
                figures.ok ? "" : "   (failed: see above)");
}

}  // namespace

int main() {
    ScriptFace::SessionFigures third = ScriptFace::MeasureSession<Session>(true, kFrames, kFrames, kFrameSeconds);
    ScriptFace::SessionFigures first = ScriptFace::MeasureSession<Session>(false, kFrames, kFrames, kFrameSeconds);
    std::printf("%d frames of %.1f ms, the player walking a street at %.1f m/s: the plug-in's timers and frame tick each frame, "
                "the sync tick every %d\n",
                kFrames, kFrameSeconds * 1000, kWalkSpeed, kSyncFrames);
    Print("third person with its double, 5 poses", third);
    Print("first person without poses", first);
    std::printf("third person with 5 poses: %.2fx the mean and %.2fx the p99 of first person without poses\n",
                third.meanMicros / first.meanMicros, third.p99Micros / first.p99Micros);
    for (const std::string& line : ScriptFace::BenchScripts::Unanswered()) std::printf("answered by default: %s\n", line.c_str());
    std::printf("mean under %.0f us a frame: %s\n", kTargetMeanMicros, third.meanMicros < kTargetMeanMicros ? "met" : "NOT met");
    return third.ok && first.ok ? 0 : 1;
}
