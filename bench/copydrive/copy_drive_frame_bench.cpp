// The remote world's frame with the shipped options: 50 remote players walking round the local
// player, each spawned from the layer's look template, moved by the copy drive and animated by the
// layer. The frame is the sync's steps on the game thread (the batch of entries every third frame,
// server clock, local state, interpolation, copy tick, vehicles, render set, equipment); the
// engine's own step, which steps the copies' controllers here as its workers do in the game, is
// outside it (the controller's steps are measured per call in copydrive_bench).
// Budget: 350 microseconds a frame (5 % of a 144 fps frame), checked on the whole frame and printed
// with what of it was this machine's memory queries and the bodies of game functions the sync
// called, the layer's share (the same frame with anim_layer=0), the copy drive's cost over the AI
// mover (copydrive=0), and the ratio of the whole frame to the AI mover's frame of the same run.
// Each scheme settles before it is measured, and is checked: every copy engaged (with the layer
// on), or none.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "bench/session/logged_in_session.h"
#include "bench/session/machine_calls.h"
#include "platform/engine/game_world.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "platform/net/memory_sockets.h"
#include "platform/win/clock.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/server_clock.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/remoteworld/copies.h"
#include "plugin/sync/remoteworld/local_state.h"
#include "plugin/sync/remoteworld/registry.h"
#include "plugin/sync/remoteworld/render_set.h"
#include "plugin/sync/vehicles/remote_vehicles.h"
#include "tools/gamehost/game_scripts.h"
#include "tools/gameserver/codec.h"

namespace {

using namespace Vantorel;

constexpr double kBudgetUs = 350;
constexpr int kCopies = 50;
constexpr uint64_t kFirstNetId = 1000;
constexpr float kFrame = 1.0f / 60;

// The shipped options file's sync options; each scheme adds its copy drive and layer lines.
const char* const kShipped =
    "avatars=look\ncopydrive_ai=0\nlocomotion=v2\nvehicles=v2\ncopy_traversal=1\ngait_intent=1\nrun_turn=1\n";

// A male look body, which the stand-in's scripts spawn from the layer's template.
std::vector<uint8_t> ProfileMessage(uint64_t netId) {
    return GameServer::EncodeText(GameServer::kSyncText, "PROFILE|" + std::to_string(netId) + "|m|x|W0|L:1:m");
}

// Each remote walks a circle of 4 m at 1.6 m/s; the circles' centres are a grid round the local
// player at the origin.
Wire::TransformEntry EntryAt(int index, uint32_t ms) {
    double angle = ms / 1000.0 * 1.6 / 4 + index;
    double centreX = (index % 10 - 4.5) * 6, centreY = (index / 10 - 2) * 6;
    Wire::TransformEntry e;
    e.netId = static_cast<uint32_t>(kFirstNetId + index);
    e.time = ms;
    e.x = static_cast<float>(centreX + 4 * std::cos(angle));
    e.y = static_cast<float>(centreY + 4 * std::sin(angle));
    e.vx = static_cast<float>(-1.6 * std::sin(angle));
    e.vy = static_cast<float>(1.6 * std::cos(angle));
    e.velocitySent = 1;
    e.interval = 0.05f;
    e.gaitSent = 1;
    e.gait = 1;
    return e;
}

enum class Scheme { Shipped, WithoutLayer, AIMover };

struct Street {
    Net::MemorySockets sockets;
    GameHost::GameScripts scripts;
    NetworkGameSystem* system = nullptr;
    uint32_t serverMs = 1000;
    int64_t frame = 0;
    std::optional<Scheme> settled;  // the scheme the copies run under
};

// The batch that arrives every third frame.
void Entries(Street& s) {
    if (s.frame++ % 3 != 0) return;
    s.serverMs += 50;
    UpdateBatchTimeBase(*s.system, s.serverMs);
    for (int k = 0; k < kCopies; ++k) ApplyTransformEntry(*s.system, EntryAt(k, s.serverMs));
}

// Whole game ticks and engine steps, outside any measurement.
void SettleFrames(Street& s, int frames) {
    for (int i = 0; i < frames; ++i) {
        Win::AdvanceSteadyClock(static_cast<int64_t>(kFrame * 1e9));
        Entries(s);
        s.system->GameTick(kFrame);
        Engine::StepWorld(kFrame);
    }
}

// The street under the shipped options (the plug-in takes the avatar mode once, from the command
// line here).
Street& TheStreet() {
    static Street* street = [] {
        auto* s = new Street();
        Bench::UseOptions(std::string(kShipped) + "copydrive=1\nanim_layer=1\n");
        NetworkGameSystem& system = Bench::LoggedInSession(s->sockets, s->scripts, "--vantorel-avatars=look");
        s->system = &system;
        Win::DriveSteadyClock();
        Engine::SpawnLocalPlayer({1}, {0, 0, 0, 1});
        uint64_t citizen = Engine::TweakDBIdOf("Character.CitizenRichMaleCasual").value;
        for (int i = 0; i < kCopies; ++i) {
            Wire::TransformEntry e = EntryAt(i, s->serverMs);
            s->sockets.InjectMessage(system.connection.load(), ProfileMessage(e.netId));
            s->sockets.InjectMessage(system.connection.load(), GameServer::EncodeSpawn(e.netId, citizen, e.x, e.y, 0));
        }
        return s;
    }();
    return *street;
}

// How many copies run under the copy drive, and how many of those with the layer on.
std::pair<int, int> Engaged(Street& s) {
    int engaged = 0, layered = 0;
    for (int k = 0; k < kCopies; ++k) {
        uint64_t netId = kFirstNetId + k;
        if (!IsCopyDriveEngaged(netId)) continue;
        ++engaged;
        auto record = SyncOf(*s.system).players.find(netId);
        if (record != SyncOf(*s.system).players.end() && record->second.layer.on) ++layered;
    }
    return {engaged, layered};
}

void SyncSteps(Street& s) {
    NetworkGameSystem& system = *s.system;
    Entries(s);
    UpdateServerClock(system, kFrame);
    SampleLocalState(system, kFrame);
    UpdatePuppetInterpolation(system, kFrame);
    UpdateRemoteCopies(system, kFrame);
    UpdateRemoteVehicles(system, kFrame);
    UpdateRenderSet(system, kFrame);
    ApplyRemoteEquipment(system);
}

// Ten seconds of frames under the scheme's options: the copies engage, or go back to the AI and
// are spawned anew.
void Settle(Street& s, Scheme scheme) {
    if (s.settled == scheme) return;
    std::string options = kShipped;
    options += scheme == Scheme::AIMover ? "copydrive=0\n" : "copydrive=1\n";
    options += scheme == Scheme::Shipped ? "anim_layer=1\n" : "anim_layer=0\n";
    Bench::UseOptions(options);
    SettleFrames(s, 600);
    s.settled = scheme;
}

void MeasureFrames(benchmark::State& state, Scheme scheme) {
    Street& s = TheStreet();
    Settle(s, scheme);
    if (s.system->registry.byNetId.size() != static_cast<size_t>(kCopies)) {
        return state.SkipWithError("not every remote has its copy");
    }
    auto [engaged, layered] = Engaged(s);
    int wantEngaged = scheme == Scheme::AIMover ? 0 : kCopies;
    int wantLayered = scheme == Scheme::Shipped ? kCopies : 0;
    if (engaged != wantEngaged || layered != wantLayered) {
        return state.SkipWithError(("copies engaged " + std::to_string(engaged) + ", with the layer " +
                                    std::to_string(layered) + ": not the scheme's")
                                       .c_str());
    }
    Bench::MachineShare share;
    for (auto _ : state) {
        Win::AdvanceSteadyClock(static_cast<int64_t>(kFrame * 1e9));
        Bench::MachineCalls before;
        auto start = std::chrono::steady_clock::now();
        SyncSteps(s);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        share.Add(before, Bench::MachineCalls());
        Engine::StepWorld(kFrame);  // the engine's frame and the controllers' steps, outside the budget
    }
    state.counters["copies"] = static_cast<double>(s.system->registry.byNetId.size());
    state.counters["engaged"] = engaged;
    share.Count(state);
}

void BM_FrameShipped(benchmark::State& state) { MeasureFrames(state, Scheme::Shipped); }
BENCHMARK(BM_FrameShipped)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2);

void BM_FrameWithoutLayer(benchmark::State& state) { MeasureFrames(state, Scheme::WithoutLayer); }
BENCHMARK(BM_FrameWithoutLayer)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2);

void BM_FrameAIMover(benchmark::State& state) { MeasureFrames(state, Scheme::AIMover); }
BENCHMARK(BM_FrameAIMover)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2);

class BudgetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            std::string name = run.run_name.str();
            if (name.starts_with("BM_FrameShipped")) {
                shippedUs = run.GetAdjustedRealTime();
                shippedShare = Bench::MachineShare::Of(run);
            }
            if (name.starts_with("BM_FrameWithoutLayer")) withoutLayerUs = run.GetAdjustedRealTime();
            if (name.starts_with("BM_FrameAIMover")) aiMoverUs = run.GetAdjustedRealTime();
        }
    }
    double shippedUs = 0, withoutLayerUs = 0, aiMoverUs = 0;
    Bench::MachineShare shippedShare;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BudgetReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    if (r.shippedUs > 0) {
        std::printf("\nframe of %d copies under the copy drive with the layer: %.1f us, %.2f of the %.0f us budget (%s)\n",
                    kCopies, r.shippedUs, r.shippedUs / kBudgetUs, kBudgetUs, r.shippedUs <= kBudgetUs ? "within" : "OVER");
        r.shippedShare.Print(1000, "us");
    }
    if (r.shippedUs > 0 && r.withoutLayerUs > 0) {
        double layerUs = r.shippedUs - r.withoutLayerUs;
        std::printf("  the layer: %.1f us a frame (%.0f %%), %.2f us a copy\n", layerUs, 100 * layerUs / r.shippedUs,
                    layerUs / kCopies);
    }
    if (r.withoutLayerUs > 0 && r.aiMoverUs > 0) {
        double driveUs = r.withoutLayerUs - r.aiMoverUs;
        std::printf("  the copy drive over the AI mover: %.1f us a frame (%.0f %%), %.2f us a copy\n", driveUs,
                    r.shippedUs > 0 ? 100 * driveUs / r.shippedUs : 0.0, driveUs / kCopies);
    }
    if (r.shippedUs > 0 && r.aiMoverUs > 0) {
        std::printf("  ratio to the AI mover's frame (%.1f us): %.2f\n", r.aiMoverUs, r.shippedUs / r.aiMoverUs);
    }
    benchmark::Shutdown();
    return 0;
}
