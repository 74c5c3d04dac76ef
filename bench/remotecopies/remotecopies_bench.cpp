// What the remote copies' scripts cost the game per frame: 30 copies of remote players with their
// profiles (each wearing a jacket and a cap), 5 of them seated in two cars by their AI (the fresh
// copies of the shipped options need the plug-in's respawn), for 600 frames at 60
// frames a second in this process with the bundle's scripts and the plug-in active, its natives
// recording and its lookups played by the stand-in world. Each frame makes the plug-in's calls:
// the frame tick, each copy's guard twice a second and its aim every fifth frame (both spread over
// the frames, as the copies' own timers spread them; a seated copy is not aimed), an equip every
// 20 frames, and the sync tick every 0.25 s. A frame's time is the engine's frame (timers, events)
// and those calls; the world's step after it is not counted.
// The same frames then run with the remote sync, the copy guard and its hooks, the no-pause rule,
// the shot sound, the remote acts and their hooks and the aim replaced by what a missing feature
// answers (bench/remotecopies/seams), so that the ratio shows what these systems add.
// Target: a mean under 150 microseconds a frame.
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/delay_system.h"
#include "platform/engine/entity.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/value_types.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/remote_natives.h"
#include "tests/scriptface/bench_scripts.h"
#include "tests/scriptface/bundle_machine.h"

namespace {

using Object = Engine::Handle<Engine::IScriptable>;

constexpr int kFrames = 600;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kCopies = 30;
constexpr int kSeated = 5;
constexpr int kGuardFrames = 30;  // twice a second
constexpr int kAimFrames = 5;     // the plug-in's 0.08 s
constexpr int kEquipFrames = 20;
constexpr int kSyncFrames = 15;   // 0.25 s
constexpr double kTargetMeanMicros = 150;

const char* const kSeats[] = {"seat_front_left", "seat_front_right", "seat_back_left", "seat_back_right"};

// Below bundle/cyber/r6/scripts/VantorelMP: the systems that the seams replace.
const char* const kMeasured[] = {"Sync/RemoteSync.reds",     "Sync/RemoteProfile.reds",      "Sync/RemoteMount.reds",
                                 "Sync/RemoteSeats.reds",    "Network/CopyGuard.reds",       "Network/CopyHooks.reds",
                                 "Network/NoPause.reds",     "Network/CopyShotSound.reds",   "Network/RemoteActs.reds",
                                 "Network/RemoteActHooks.reds", "Network/RemoteAim.reds",   "Sync/AvatarBody.reds",
                                 "Sync/AvatarCapture.reds",  "Sync/AvatarLook.reds",         "Sync/AvatarParts.reds",
                                 "Sync/AvatarRuntime.reds",  "Sync/AvatarBench.reds"};

// Log lines that show the systems did their work: a copy seated in each car.
const char* const kWorkLogs[] = {"sync: mount 1000 into 2000", "sync: mount 1004 into 2001"};

std::string NetId(int copy) { return std::to_string(1000 + copy); }

std::string WornList() {
    std::ostringstream text;
    text << std::hex << Engine::TweakDBIdOf("AttachmentSlots.Chest").value << ":" << Engine::TweakDBIdOf("Items.Jacket_01_basic_01").value
         << ";" << Engine::TweakDBIdOf("AttachmentSlots.Head").value << ":" << Engine::TweakDBIdOf("Items.Cap_01_basic_01").value;
    return text.str();
}

std::vector<ScriptVM::SourceFile> Scripts(bool withSystems) {
    if (withSystems) return ScriptFace::BundleScriptFiles();
    return ScriptFace::BundleWithSeams({std::begin(kMeasured), std::end(kMeasured)}, "bench/remotecopies/seams");
}

// One game session in the engine with the copies in the world, from the load to the engine's stop.
class Session {
public:
    explicit Session(bool withSystems) : withSystems_(withSystems) {
        Engine::StartEngine();
        ScriptFace::RegisterNetworkStandIn();
        RemoteCopies::AddRemoteLookups();
        scripts_ = std::make_unique<ScriptFace::BenchScripts>(Scripts(withSystems));
        ScriptVM::Recorder& recording = scripts_->Recording();
        recording.Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("npc"));
        recording.Program("NetworkGameSystem.IsRemoteKnown", ScriptVM::Answer::Value(true));
        recording.Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(true));
        Engine::CreateGameInstance();
        network_ = ScriptFace::CreateNetworkSystem();
        Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, {0, -40, 0, 1});
        SpawnWorld();
    }

    ~Session() {
        copies_.clear();
        ScriptFace::StopSession();
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Frame `index`: the engine's frame and the plug-in's calls; false when a call did not run.
    bool Frame(int index) {
        Engine::BeginFrame(kFrameSeconds);
        bool ok = Call("OnFrameTick", {Engine::Arg(frameSeconds_)});
        for (int i = 0; i < kCopies; ++i) {
            bool seated = i < kSeated;
            if ((index + i) % kGuardFrames == 0) {
                bool allowPose = seated;
                ok = Call("GuardRemoteCopy", {Engine::Arg(copies_[i]), Engine::Arg(allowPose)}) && ok;
            }
            if (!seated && (index + i) % kAimFrames == 0) {
                float pitch = 10 * std::sin(index * 0.05f + i), yaw = std::fmod(index * 3.0f + i * 12.0f, 360.0f) - 180;
                ok = Call("SetRemoteAim", {Engine::Arg(copies_[i]), Engine::Arg(pitch), Engine::Arg(yaw)}) && ok;
            }
        }
        if (index % kEquipFrames == 0) ok = Equip(index / kEquipFrames) && ok;
        if (IsSyncFrame(index)) ok = Call("OnSyncTick", {}) && ok;
        scripts_->EndFrame();
        return ok;
    }

    static bool IsSyncFrame(int index) { return index % kSyncFrames == 0; }

    const ScriptFace::BenchScripts& Bundle() const { return *scripts_; }

    // With the systems, the copies seated.
    bool DidWork() const {
        if (!withSystems_ || scripts_->Logged(kWorkLogs, std::size(kWorkLogs))) return true;
        std::fprintf(stderr, "the remote copies' systems did not seat their copies\n");
        return false;
    }

private:
    // The copies on a grid, the two cars beside them, and the server's lines for them.
    void SpawnWorld() {
        Engine::TweakDBID citizen = Engine::TweakDBIdOf("Character.CitizenRichMaleCasual");
        Engine::TweakDBID car = Engine::TweakDBIdOf("Vehicle.v_standard2_archer_hella_player");
        for (int i = 0; i < kCopies; ++i) {
            Engine::Vector4 at{static_cast<float>(i % 6) * 3, static_cast<float>(i / 6) * 3, 0, 1};
            copies_.push_back(Object(Engine::SpawnFromRecord(citizen, at, {0, 0, 0, 1}, NetId(i))));
        }
        Engine::SpawnFromRecord(car, {-6, 0, 0, 1}, {0, 0, 0, 1}, "2000");
        Engine::SpawnFromRecord(car, {-6, 8, 0, 1}, {0, 0, 0, 1}, "2001");
        Engine::StepWorld(kFrameSeconds);
        std::string worn = WornList();
        for (int i = 0; i < kCopies; ++i) Line("PROFILE|" + NetId(i) + "|m|" + worn + "||");
        for (int i = 0; i < kSeated; ++i) {
            Line("MOUNT|" + NetId(i) + "|" + (i < 4 ? "2000" : "2001") + "|" + kSeats[i % 4] + "|0");
        }
    }

    bool Equip(int turn) {
        Object copy = copies_[kSeated + turn % (kCopies - kSeated)];
        Engine::TweakDBID item = Engine::TweakDBIdOf("Items.Preset_Unity_Default");
        Engine::TweakDBID slot = Engine::TweakDBIdOf("AttachmentSlots.WeaponRight");
        bool unequip = turn % 2 == 1;
        bool applied = false;
        Engine::ScriptArgument result = Engine::Arg(applied);
        Engine::ScriptArgument arguments[] = {Engine::Arg(copy), Engine::Arg(item), Engine::Arg(slot), Engine::Arg(unequip)};
        return Engine::CallMethod(&Engine::ExecuteFunction, network_.Get(), Engine::CName("ApplyRemoteEquip"), &result, arguments);
    }

    void Line(std::string text) {
        Engine::String line(text);
        Call("OnSyncPacket", {Engine::Arg(line)});
    }

    bool Call(const char* method, std::initializer_list<Engine::ScriptArgument> arguments) {
        return ScriptFace::CallNetwork(network_, method, arguments);
    }

    bool withSystems_;
    std::unique_ptr<ScriptFace::BenchScripts> scripts_;
    float frameSeconds_ = kFrameSeconds;
    Object network_;
    std::vector<Object> copies_;
};

void Print(const char* what, const ScriptFace::SessionFigures& figures) {
    std::printf("%-30s mean %8.2f us   p99 %8.2f us   sync-tick frames: mean %8.2f us   p99 %8.2f us%s\n", what, figures.meanMicros,
                figures.p99Micros, figures.syncMeanMicros, figures.syncP99Micros, figures.ok ? "" : "   (failed: see above)");
}

}  // namespace

int main() {
    ScriptFace::SessionFigures systems = ScriptFace::MeasureSession<Session>(true, kFrames, kFrames, kFrameSeconds);
    ScriptFace::SessionFigures seams = ScriptFace::MeasureSession<Session>(false, kFrames, kFrames, kFrameSeconds);
    std::printf("%d frames of %.1f ms, %d copies with profiles (%d seated): the frame tick each frame, each copy's guard every %d "
                "frames and aim every %d, an equip every %d, the sync tick every %d\n",
                kFrames, kFrameSeconds * 1000, kCopies, kSeated, kGuardFrames, kAimFrames, kEquipFrames, kSyncFrames);
    Print("the remote copies' systems", systems);
    Print("with their seams", seams);
    std::printf("the remote copies' systems: %.2fx the mean and %.2fx the sync-tick frames' p99 with their seams\n",
                systems.meanMicros / seams.meanMicros, systems.syncP99Micros / seams.syncP99Micros);
    for (const std::string& line : ScriptFace::BenchScripts::Unanswered()) std::printf("answered by default: %s\n", line.c_str());
    std::printf("mean under %.0f us a frame: %s\n", kTargetMeanMicros, systems.meanMicros < kTargetMeanMicros ? "met" : "NOT met");
    return systems.ok && seams.ok ? 0 : 1;
}
