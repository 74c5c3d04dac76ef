// What the bundle's scripts cost the game per frame: 600 frames at 60 frames a second with the
// plug-in's calls of a session (OnFrameTick every frame, OnSyncTick every 0.25 s) and the page
// pump's timer, in this process, the plug-in's natives recording. The same frames then run with
// the stand-in game's C++ scripts in their place. Target: a mean under 50 microseconds a frame.
// Then the bundle's scripts on the character stage with the preview on (character_stage.h), the
// player still and then browsing the cards, each beside the idle session's frames of this run.
// Target: a mean under 70 microseconds a frame while browsing.
// Last the world map open with 500 place and border pins (world_map.h): every controller's update
// with the scripts' hooks, per pin, beside the same frames with the plug-in's switch off. Target:
// under 5 microseconds a pin.
// Then the factions' ticks (factions_ticks.h): a character on duty, cuffed and wanted, with calls,
// spots, zones and a street cleaner's job, beside the character playing alone and the idle
// session. Target: a mean under 70 microseconds a frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "bench/scriptface/character_stage.h"
#include "bench/scriptface/factions_ticks.h"
#include "bench/scriptface/inventory_tick.h"
#include "bench/scriptface/world_map.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"
#include "platform/win/clock.h"
#include "tests/scriptface/bundle_machine.h"
#include "tools/gamehost/game_scripts.h"

namespace {

constexpr int kWarmUpFrames = 60;
constexpr int kFrames = 600;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr float kSyncTickSeconds = 0.25f;  // the plug-in's sync tick
constexpr double kTargetMeanMicros = 50;
constexpr double kStageTargetMeanMicros = 70;
constexpr double kMapTargetMicrosPerPin = 5;
constexpr double kFactionsTargetMeanMicros = 70;
// Each of the map's frames updates every pin, so fewer frames give enough figures.
constexpr int kMapWarmUpFrames = 20;
constexpr int kMapFrames = 120;

using Handle = Engine::Handle<Engine::IScriptable>;

struct Figures {
    double meanMicros = 0;
    double p99Micros = 0;
    double maxMicros = 0;
    bool ok = true;
};

// One game frame as the plug-in and the host run it: the engine's frame (delay callbacks), the
// frame tick, the sync tick when due, then what the host does after a frame.
class FrameDriver {
public:
    FrameDriver(Handle system, std::function<void()> afterFrame)
        : system_(std::move(system)), afterFrame_(std::move(afterFrame)) {}

    bool Frame() {
        Win::AdvanceSteadyClock(static_cast<int64_t>(kFrameSeconds * 1e9));
        Engine::BeginFrame(kFrameSeconds);
        float dt = kFrameSeconds;
        Engine::ScriptArgument arguments[] = {Engine::Arg(dt)};
        bool ok = Engine::CallMethod(&Engine::ExecuteFunction, system_.Get(),
                                     Engine::CName("OnFrameTick"), nullptr, arguments);
        syncTimer_ += kFrameSeconds;
        if (syncTimer_ >= kSyncTickSeconds) {
            syncTimer_ = 0;
            ok = Engine::CallMethod(&Engine::ExecuteFunction, system_.Get(),
                                    Engine::CName("OnSyncTick"), nullptr, {}) &&
                 ok;
        }
        if (afterFrame_)
            afterFrame_();
        return ok;
    }

private:
    Handle system_;
    std::function<void()> afterFrame_;
    float syncTimer_ = 0;
};

Figures Measure(FrameDriver& driver) {
    Figures figures;
    for (int i = 0; i < kWarmUpFrames; ++i)
        figures.ok = driver.Frame() && figures.ok;
    std::vector<double> micros;
    micros.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        auto start = std::chrono::steady_clock::now();
        figures.ok = driver.Frame() && figures.ok;
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    figures.meanMicros = std::accumulate(micros.begin(), micros.end(), 0.0) / micros.size();
    std::sort(micros.begin(), micros.end());
    figures.p99Micros = micros[micros.size() * 99 / 100];
    figures.maxMicros = micros.back();
    return figures;
}

// The stand-in game's C++ scripts, with its page pump, on an idle page.
Figures StandIns() {
    Engine::StartEngine();
    ScriptFace::RegisterNetworkStandIn();
    Engine::DefineScriptGlobal("VantorelUI_Poll", {{}, "String"},
                               [](Engine::IScriptable*, void* const*, void* result) {
                                   *static_cast<Engine::String*>(result) = Engine::String();
                               });
    static GameHost::GameScripts scripts;
    scripts.Install();
    Engine::CreateGameInstance();
    FrameDriver driver(ScriptFace::CreateNetworkSystem(), [] { scripts.AfterFrame(); });
    Figures figures = Measure(driver);
    ScriptFace::ForgetNetworkSystem();
    Engine::StopEngine();
    // The plug-in's page channel records again for the scripts.
    Engine::TypeSystem::Get().UnregisterFunction(Engine::CName("VantorelUI_Poll"));
    return figures;
}

// The bundle's scripts in a session, on an idle page.
Figures BundleScripts(size_t& errors) {
    Engine::StartEngine();
    ScriptFace::RegisterNetworkStandIn();
    ScriptVM::MachineOptions options = ScriptFace::BundleMachineOptions();
    options.log = [&errors](ScriptVM::LogLevel level, const std::string& text) {
        if (level != ScriptVM::LogLevel::Error)
            return;
        if (errors++ == 0)
            std::fprintf(stderr, "script error: %s\n", text.c_str());
    };
    ScriptVM::Machine machine(std::move(options));
    ScriptVM::LoadReport report = machine.Load(ScriptFace::BundleScriptFiles());
    if (report.leftOut != 0)
        std::fprintf(stderr, "%zu of the bundle's script files were left out\n", report.leftOut);
    machine.Recording().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
    Engine::CreateGameInstance();
    FrameDriver driver(ScriptFace::CreateNetworkSystem(), [&machine] { machine.EndFrame(); });
    Figures figures = Measure(driver);
    figures.ok = figures.ok && report.leftOut == 0 &&
                 !machine.Recording().CallsOf("VantorelUI_Poll").empty();
    ScriptFace::ForgetNetworkSystem();
    Engine::StopEngine();
    return figures;
}

void Print(const char* what, const Figures& figures) {
    std::printf("%-22s mean %8.2f us   p99 %8.2f us   max %8.2f us%s\n", what, figures.meanMicros,
                figures.p99Micros, figures.maxMicros, figures.ok ? "" : "   (calls failed)");
}

void PrintStage(const char* what, const ScriptFace::SessionFigures& stage, const Figures& idle) {
    std::printf("%-38s mean %8.2f us   p99 %8.2f us   %.2fx the idle session's mean%s\n", what,
                stage.meanMicros, stage.p99Micros, stage.meanMicros / idle.meanMicros,
                stage.ok ? "" : "   (failed: see above)");
}

void PrintMap(const char* what, const ScriptFace::SessionFigures& map) {
    std::printf("%-34s mean %8.2f us a frame, %6.3f us a pin   p99 %8.2f us%s\n", what, map.meanMicros,
                map.meanMicros / WorldMapBench::kPins, map.p99Micros, map.ok ? "" : "   (failed: see above)");
}

// The world map's frames with the hooks and without; true when both did their work.
bool MeasureWorldMap() {
    using Map = WorldMapBench::MapSession;
    ScriptFace::SessionFigures hooked = ScriptFace::MeasureSession<Map>(true, kMapWarmUpFrames, kMapFrames, kFrameSeconds);
    ScriptFace::SessionFigures bare = ScriptFace::MeasureSession<Map>(false, kMapWarmUpFrames, kMapFrames, kFrameSeconds);
    std::printf("the world map open with %d place and border pins, %d frames: every controller's update\n",
                WorldMapBench::kPins, kMapFrames);
    PrintMap("the map with the scripts' hooks", hooked);
    PrintMap("the map with the switch off", bare);
    double perPin = hooked.meanMicros / WorldMapBench::kPins;
    std::printf("the hooks: %.2fx the frame with the switch off, %.3f us a pin added\n",
                hooked.meanMicros / bare.meanMicros, (hooked.meanMicros - bare.meanMicros) / WorldMapBench::kPins);
    std::printf("under %.0f us a pin on the world map: %s\n", kMapTargetMicrosPerPin,
                ScriptFace::Verdict(hooked.ok && bare.ok, perPin < kMapTargetMicrosPerPin));
    return hooked.ok && bare.ok;
}

// The inventory's tick over its issued stacks, finding drift and finding none; true when both
// did their work.
bool MeasureInventoryTick() {
    using Tick = InventoryTickBench::TickSession;
    ScriptFace::SessionFigures drifting = ScriptFace::MeasureSession<Tick>(true, kMapWarmUpFrames, kMapFrames, kFrameSeconds);
    ScriptFace::SessionFigures steady = ScriptFace::MeasureSession<Tick>(false, kMapWarmUpFrames, kMapFrames, kFrameSeconds);
    std::printf("the inventory's tick over %d issued stacks, %d ticks\n", InventoryTickBench::kStacks, kMapFrames);
    std::printf("%-34s mean %8.2f us a tick, %6.3f us a stack   p99 %8.2f us%s\n", "the tick with spent and foreign items",
                drifting.meanMicros, drifting.meanMicros / InventoryTickBench::kStacks, drifting.p99Micros,
                drifting.ok ? "" : "   (failed: see above)");
    std::printf("%-34s mean %8.2f us a tick, %6.3f us a stack   p99 %8.2f us%s\n", "the tick finding nothing to do", steady.meanMicros,
                steady.meanMicros / InventoryTickBench::kStacks, steady.p99Micros, steady.ok ? "" : "   (failed: see above)");
    std::printf("the drifting tick: %.2fx the steady one\n", drifting.meanMicros / steady.meanMicros);
    return drifting.ok && steady.ok;
}

// The factions' ticks beside the character playing alone and the idle session; true when both
// did their work.
bool MeasureFactionTicks(const Figures& idle) {
    using Ticks = FactionsBench::TicksSession;
    ScriptFace::SessionFigures alone = ScriptFace::MeasureSession<Ticks>(false, kWarmUpFrames, kFrames, kFrameSeconds);
    ScriptFace::SessionFigures ticks = ScriptFace::MeasureSession<Ticks>(true, kWarmUpFrames, kFrames, kFrameSeconds);
    std::printf("the factions' ticks, %d frames: a played character on duty, cuffed and wanted, %d calls, %d spots and %d zones, "
                "a street cleaner with %d bags\n",
                kFrames, FactionsBench::kCalls, FactionsBench::kSpots, FactionsBench::kZones, FactionsBench::kBags);
    PrintStage("the character playing alone", alone, idle);
    PrintStage("the character with the factions' ticks", ticks, idle);
    std::printf("the factions' ticks add %.2f us a frame to the character playing alone; sync frames: mean %.2f us, p99 %.2f us\n",
                ticks.meanMicros - alone.meanMicros, ticks.syncMeanMicros, ticks.syncP99Micros);
    std::printf("mean under %.0f us a frame with the factions' ticks: %s\n", kFactionsTargetMeanMicros,
                ScriptFace::Verdict(ticks.ok, ticks.meanMicros < kFactionsTargetMeanMicros));
    return alone.ok && ticks.ok;
}

}  // namespace

int main() {
    Win::DriveSteadyClock();
    Figures standIns = StandIns();
    size_t errors = 0;
    Figures bundle = BundleScripts(errors);
    std::printf("%d frames of %.1f ms, sync tick every %.2f s, page pump on an idle page\n",
                kFrames, kFrameSeconds * 1000, kSyncTickSeconds);
    Print("the bundle's scripts", bundle);
    Print("the C++ stand-ins", standIns);
    std::printf("the bundle's scripts: %.2fx the mean and %.2fx the p99 of the C++ stand-ins\n",
                bundle.meanMicros / standIns.meanMicros, bundle.p99Micros / standIns.p99Micros);
    std::printf("mean under %.0f us a frame: %s; script errors: %zu\n", kTargetMeanMicros,
                ScriptFace::Verdict(bundle.ok, bundle.meanMicros < kTargetMeanMicros), errors);

    using Stage = CharacterStage::StageSession;
    ScriptFace::SessionFigures still =
        ScriptFace::MeasureSession<Stage>(false, kWarmUpFrames, kFrames, kFrameSeconds);
    ScriptFace::SessionFigures browsing =
        ScriptFace::MeasureSession<Stage>(true, kWarmUpFrames, kFrames, kFrameSeconds);
    std::printf(
        "the character stage with the preview on, %d frames: the camera set every frame, the "
        "figure dressed on "
        "the plug-in's timer; browsing, a drag every 3 frames and a pick every 2 s\n",
        kFrames);
    PrintStage("the stage, the player still", still, bundle);
    PrintStage("the stage, the player browsing", browsing, bundle);
    for (const std::string& line : ScriptFace::BenchScripts::Unanswered())
        std::printf("answered by default: %s\n", line.c_str());
    std::printf("mean under %.0f us a frame on the stage while browsing: %s\n",
                kStageTargetMeanMicros,
                ScriptFace::Verdict(browsing.ok, browsing.meanMicros < kStageTargetMeanMicros));
    bool mapOk = MeasureWorldMap();
    bool tickOk = MeasureInventoryTick();
    bool factionsOk = MeasureFactionTicks(bundle);
    return bundle.ok && standIns.ok && errors == 0 && still.ok && browsing.ok && mapOk && tickOk && factionsOk ? 0 : 1;
}
