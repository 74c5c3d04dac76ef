// What the shared world's scripts cost the game per frame: a minute of engine time at 60 frames a
// second in this process with the bundle's scripts and the plug-in active, its natives recording
// (its timers and game thread played by tests/scriptface/game_thread_natives.h), in a world of 300
// entities of the game's own within 150 m (100 traffic cars that the server's traffic puts away and
// 200 characters), 20 server cars with the player in the driver seat of one, and 100 doors, 10 of
// them beyond 30 m with a state from the server still to bring. Each frame makes the plug-in's
// calls: its due timers, the frame tick, and the sync tick every 0.25 s, which runs the quiet
// sweep. A frame's time is the engine's frame (timers, events) and those calls; the world's step
// after it is not counted.
// The same frames then run with the world rules, the quiet sweep, the fall guard, the shared doors
// and the city's cars replaced by what missing features answer (bench/sharedworld/seams), so that
// the ratio shows what these systems add.
// Target: a mean under 60 microseconds a frame.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/doors.h"
#include "platform/engine/entity.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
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

namespace {

using Object = Engine::Handle<Engine::IScriptable>;

constexpr int kFrames = 3600;  // a minute
constexpr int kWarmUpFrames = kFrames / 6;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kSyncFrames = 15;  // 0.25 s
constexpr int kTrafficCars = 100;
constexpr int kCharacters = 200;
constexpr int kServerCars = 20;
constexpr int kDoors = 100;
constexpr int kFarDoors = 10;
constexpr uint64_t kFirstDoor = 0x1000000;
constexpr double kTargetMeanMicros = 60;

// Below bundle/cyber/r6/scripts/VantorelMP: the systems that the seams replace.
const char* const kMeasured[] = {
    "World/WorldSystem.reds", "World/QuietSweep.reds", "World/QuietRules.reds",
    "World/FallGuard.reds", "World/Clock.reds", "World/Garage.reds",
    "World/PoliceHooks.reds", "World/PhoneHooks.reds", "World/LootRules.reds",
    "World/TalkHooks.reds", "World/DoorSync.reds", "World/DoorHooks.reds",
    "World/DoorCalls.reds", "World/DeviceHooks.reds", "World/InteriorsFacts.reds",
    "World/LiftFloors.reds", "World/LiftFloorsMenu.reds", "World/LiftHooks.reds",
    "World/FloorScan.reds", "World/FloorProbe.reds", "Network/WorldVehicles.reds",
    "Network/WorldVehicle.reds", "Network/WorldVehicleDamage.reds", "Network/WorldVehicleGlass.reds",
    "Network/WorldBreaks.reds", "Network/WorldVehicleSeats.reds", "Network/WorldVehicleDoors.reds",
    "Network/WorldVehicleHooks.reds", "Network/WorldVehicleKeys.reds", "Network/WorldVehicleSeatSwitch.reds",
    "Network/WorldVehicleForceOpen.reds"};

// Log lines that show the systems did their work: the traffic handed to the server, the doors
// synchronised, a far door's state received.
const char* const kWorkLogs[] = {"[traffic] server traffic on", "[door] mode legacy", "[door] recv 16777216 1 v0"};

std::vector<ScriptVM::SourceFile> Scripts(bool withSystems) {
    std::vector<std::string> measured(std::begin(kMeasured), std::end(kMeasured));
    std::vector<ScriptVM::SourceFile> files =
        withSystems ? ScriptFace::BundleScriptFiles() : ScriptFace::BundleWithSeams(measured, "bench/sharedworld/seams");
    for (ScriptVM::SourceFile& probe : ScriptFace::ScriptFilesIn("tests/sharedworld/probes")) {
        if (probe.path.ends_with("/Seats.reds")) files.push_back(std::move(probe));
    }
    return files;
}

// A point `metres` from the player at the turn `i` of `count` around it.
Engine::Vector4 Around(int i, int count, float metres) {
    float angle = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(count);
    return {metres * std::cos(angle), metres * std::sin(angle), 0, 1};
}

// One game session in the engine, from the load to the engine's stop.
class Session {
public:
    explicit Session(bool withSystems) : withSystems_(withSystems) {
        Engine::StartEngine();
        ScriptFace::RegisterNetworkStandIn();
        RemoteCopies::AddRemoteLookups();
        ScriptFace::AddGameThreadCheck();
        ScriptFace::TakeOverRunLater();
        scripts_ = std::make_unique<ScriptFace::BenchScripts>(Scripts(withSystems));
        scripts_->Recording().Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(true));
        Engine::CreateGameInstance();
        network_ = ScriptFace::CreateNetworkSystem();
        Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, {0, 0, 0, 1});
        SpawnWorld();
    }

    ~Session() { ScriptFace::StopSession(); }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Frame `index`: the engine's frame and the plug-in's calls; false when a call did not run.
    bool Frame(int index) { return scripts_->PlayFrame(network_, kFrameSeconds, IsSyncFrame(index)); }

    static bool IsSyncFrame(int index) { return index % kSyncFrames == 0; }

    const ScriptFace::BenchScripts& Bundle() const { return *scripts_; }

    // The player seated and, with the systems, their work logged.
    bool DidWork() const {
        if (!ready_) return false;
        if (!withSystems_ || scripts_->Logged(kWorkLogs, std::size(kWorkLogs))) return true;
        std::fprintf(stderr, "the shared world's systems did not do their work\n");
        return false;
    }

private:
    void SpawnWorld() {
        Engine::TweakDBID car = Engine::TweakDBIdOf("Vehicle.v_standard2_archer_hella_player");
        Engine::TweakDBID citizen = Engine::TweakDBIdOf("Character.CitizenRichMaleCasual");
        for (int i = 0; i < kTrafficCars; ++i) Engine::SpawnFromRecord(car, Around(i, kTrafficCars, 20.0f + i % 13 * 10), {0, 0, 0, 1}, "");
        for (int i = 0; i < kCharacters; ++i) Engine::SpawnFromRecord(citizen, Around(i, kCharacters, 8.0f + i % 14 * 10), {0, 0, 0, 1}, "");
        Engine::Handle<Engine::Entity> driven;
        for (int i = 0; i < kServerCars; ++i) {
            Engine::Handle<Engine::Entity> copy = Engine::SpawnFromRecord(car, Around(i, kServerCars, 12), {0, 0, 0, 1}, CarId(i));
            if (i == 0) driven = copy;
        }
        for (int i = 0; i < kDoors; ++i) PlaceDoor(i);
        Engine::StepWorld(kFrameSeconds);
        // The server's lines: its cars (the first keyed to the player), their health, its traffic
        // and the far doors' states.
        for (int i = 0; i < kServerCars; ++i) {
            Line("WV|" + CarId(i) + "|7|PL-" + CarId(i) + "|" + (i == 0 ? "2" : "0") + "|owned||1");
            Line("WVHP|" + CarId(i) + "|90");
        }
        Line("TRAFFIC|1");
        for (int i = 0; i < kFarDoors; ++i) Line("DOOR|" + std::to_string(kFirstDoor + i) + "|1");
        ready_ = SeatPlayer(driven);
    }

    // The first doors at 40 to 58 m, the others within 30 m; the far ones are the ones the server's
    // lines name.
    static void PlaceDoor(int i) {
        Engine::DoorSettings settings;
        settings.type = Engine::DoorType::Manual;
        bool far = i < kFarDoors;
        Engine::Vector4 at = far ? Around(i, kFarDoors, 40.0f + i * 2) : Around(i, kDoors, 5.0f + i % 12 * 2);
        Engine::PlaceDoor({kFirstDoor + i}, at, 0, settings);
    }

    // The player in the driver seat of the car; with the systems, their cars' system told as the
    // game's mounting hooks tell it.
    bool SeatPlayer(const Engine::Handle<Engine::Entity>& car) {
        Object vehicle(car.Get());
        bool seated = false;
        Engine::ScriptArgument result = Engine::Arg(seated);
        Engine::ScriptArgument arguments[] = {Engine::Arg(vehicle)};
        if (!Engine::CallGlobal(&Engine::ExecuteFunction, Engine::CName("Vantorel.Tests.World.TestSeatPlayer"), &result, arguments) || !seated) {
            std::fprintf(stderr, "the player was not seated\n");
            return false;
        }
        if (!withSystems_) return true;
        Object cars = Engine::FindScriptableSystem(Engine::CName("Vantorel.Network.Managers.VantorelWorldVehicles"));
        Engine::CName seat("seat_front_left");
        Engine::ScriptArgument mount[] = {Engine::Arg(vehicle), Engine::Arg(seat)};
        return Engine::CallMethod(&Engine::ExecuteFunction, cars.Get(), Engine::CName("OnLocalMount"), nullptr, mount);
    }

    static std::string CarId(int i) { return std::to_string(2000 + i); }

    void Line(std::string text) {
        Engine::String line(text);
        Call("OnSyncPacket", {Engine::Arg(line)});
    }

    bool Call(const char* method, std::initializer_list<Engine::ScriptArgument> arguments) {
        return ScriptFace::CallNetwork(network_, method, arguments);
    }

    bool withSystems_;
    bool ready_ = false;
    std::unique_ptr<ScriptFace::BenchScripts> scripts_;
    Object network_;
};

void Print(const char* what, const ScriptFace::SessionFigures& figures) {
    std::printf("%-30s mean %8.2f us   p99 %8.2f us   sweep frames: p99 %8.2f us   max %8.2f us%s\n", what, figures.meanMicros,
                figures.p99Micros, figures.syncP99Micros, figures.syncMaxMicros, figures.ok ? "" : "   (failed: see above)");
}

}  // namespace

int main() {
    ScriptFace::SessionFigures systems = ScriptFace::MeasureSession<Session>(true, kWarmUpFrames, kFrames, kFrameSeconds);
    ScriptFace::SessionFigures seams = ScriptFace::MeasureSession<Session>(false, kWarmUpFrames, kFrames, kFrameSeconds);
    std::printf("%d frames of %.1f ms; %d traffic cars and %d characters within 150 m, %d server cars (one driven), %d doors (%d "
                "with a state to bring beyond 30 m): the plug-in's timers and frame tick each frame, the sync tick with the quiet "
                "sweep every %d\n",
                kFrames, kFrameSeconds * 1000, kTrafficCars, kCharacters, kServerCars, kDoors, kFarDoors, kSyncFrames);
    Print("the shared world's systems", systems);
    Print("with their seams", seams);
    std::printf("the shared world's systems: %.2fx the mean and %.2fx the sweep frames' p99 with their seams\n",
                systems.meanMicros / seams.meanMicros, systems.syncP99Micros / seams.syncP99Micros);
    for (const std::string& line : ScriptFace::BenchScripts::Unanswered()) std::printf("answered by default: %s\n", line.c_str());
    std::printf("mean under %.0f us a frame: %s\n", kTargetMeanMicros, systems.meanMicros < kTargetMeanMicros ? "met" : "NOT met");
    return systems.ok && seams.ok ? 0 : 1;
}
