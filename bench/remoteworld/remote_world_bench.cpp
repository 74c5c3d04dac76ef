// The remote world sync in numbers.
//
// 1. The tick's sync steps (server clock, local state, timed moves, copy tick, remote vehicles,
//    render set, pending equipment, and the transform entries that arrive) with 64 remote players
//    walking and 20 remote cars driving round the local player, the 50 nearest spawned (the cars
//    among them), the stand-in game's scripts installed. Budget: 70 microseconds a frame on one
//    core (1 % of a 144 fps frame), checked on the whole frame; beside it, what of it was this
//    machine's memory queries (the readability checks) and the bodies of the game's functions the
//    sync called, each timed in them.
//    The same frame with the cars followed by the second scheme (vehicles=v2), and for both
//    schemes the cars' work (their entries and the remote vehicles' step) per followed car.
//    Budget: 2 microseconds a car (40 for the 20), checked on the whole of the cars' work, the
//    median over the frames; beside it, its memory queries and game function bodies with their time.
// 2. Interpolation of a 20 Hz feed with 5 % loss and 0 to 40 ms jitter, at 60 and 144 fps, in both
//    profiles: the render delay, the error against the true path, and the largest step between
//    frames against the true path's largest step (target ratio at most 1.5). The wished delay
//    under 100 ms is printed, not asserted: the defaults keep at least 0.1 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/session/logged_in_session.h"
#include "bench/session/machine_calls.h"

#include "platform/engine/game_world.h"
#include "platform/engine/guarded_copy.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "platform/net/memory_sockets.h"
#include "platform/win/clock.h"
#include "platform/win/memory.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/sync/common/server_clock.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/remoteworld/copies.h"
#include "plugin/sync/remoteworld/local_state.h"
#include "plugin/sync/remoteworld/registry.h"
#include "plugin/sync/remoteworld/render_delay.h"
#include "plugin/sync/remoteworld/render_set.h"
#include "plugin/sync/vehicles/remote_vehicles.h"
#include "tools/gamehost/game_scripts.h"
#include "tools/gameserver/codec.h"

namespace {

using namespace Vantorel;

constexpr double kBudgetUs = 70;
constexpr double kCarBudgetUs = 2;
constexpr int kPlayers = 64;
constexpr int kCars = 20;
constexpr float kFrame = 1.0f / 60;

// The street: players walk small circles on a grid, cars drive larger ones round the local player
// at (40, 30), near enough that all of them are among the 50 nearest.
Wire::TransformEntry EntryAt(int index, uint32_t ms) {
    bool car = index >= kPlayers;
    double seconds = ms / 1000.0, radius = car ? 10 : 4, speed = car ? 10 : 2;
    double angle = seconds * speed / radius + index;
    int lane = index - kPlayers;
    double centreX = car ? 40 + (lane % 5) * 3 - 6 : (index % 10) * 8;
    double centreY = car ? 30 + (lane / 5) * 3 - 4.5 : (index / 10) * 8;
    Wire::TransformEntry e;
    e.netId = static_cast<uint32_t>(1000 + index);
    e.time = ms;
    e.x = static_cast<float>(centreX + radius * std::cos(angle));
    e.y = static_cast<float>(centreY + radius * std::sin(angle));
    e.vx = static_cast<float>(-speed * std::sin(angle));
    e.vy = static_cast<float>(speed * std::cos(angle));
    e.velocitySent = 1;
    e.interval = 0.05f;
    e.isVehicle = car ? 1 : 0;
    e.gaitSent = car ? 0 : 1;
    e.gait = car ? 0 : 1;
    return e;
}

struct Street {
    Net::MemorySockets sockets;
    GameHost::GameScripts scripts;
    NetworkGameSystem* system = nullptr;
    uint32_t serverMs = 1000;
    int64_t frame = 0;
    // The cars' work since the counters were last cleared: its time, the memory queries of
    // this machine inside it with their time, and the game's function bodies it called with theirs.
    double carSeconds = 0;
    Bench::MachineShare carShare;
};

Street& TheStreet() {
    static Street* street = [] {
        auto* s = new Street();
        NetworkGameSystem& system = Bench::LoggedInSession(s->sockets, s->scripts);
        s->system = &system;
        Win::DriveSteadyClock();
        Engine::SpawnLocalPlayer({1}, {40, 30, 0, 1});
        uint64_t citizen = Engine::TweakDBIdOf("Character.CitizenRichMaleCasual").value;
        uint64_t car = Engine::TweakDBIdOf("Vehicle.v_standard2_archer_hella_player").value;
        for (int i = 0; i < kPlayers + kCars; ++i) {
            Wire::TransformEntry e = EntryAt(i, s->serverMs);
            uint64_t record = i < kPlayers ? citizen : car;
            s->sockets.InjectMessage(system.connection.load(), GameServer::EncodeSpawn(e.netId, record, e.x, e.y, 0));
        }
        // Ten seconds of frames: every copy spawned, placed and walking.
        for (int i = 0; i < 600; ++i) {
            Win::AdvanceSteadyClock(static_cast<int64_t>(kFrame * 1e9));
            if (i % 3 == 0) {
                s->serverMs += 50;
                UpdateBatchTimeBase(system, s->serverMs);
                for (int k = 0; k < kPlayers + kCars; ++k) ApplyTransformEntry(system, EntryAt(k, s->serverMs));
            }
            system.GameTick(kFrame);
            Engine::StepWorld(kFrame);
        }
        return s;
    }();
    return *street;
}

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

using Bench::MachineCalls;
using Bench::MachineShare;

// A stretch of the cars' work, counted into the street's totals when it ends.
class CarWork {
public:
    explicit CarWork(Street& s) : s_(s), start_(Clock::now()) {}
    ~CarWork() {
        s_.carSeconds += std::chrono::duration<double>(Clock::now() - start_).count();
        s_.carShare.Add(calls_, MachineCalls());
    }

private:
    Street& s_;
    MachineCalls calls_;
    Clock::time_point start_;
};

// The sync's steps of one frame, with the batch that arrives every third frame; the cars'
// work (their entries, the remote vehicles' step) is also counted apart.
void SyncSteps(Street& s) {
    NetworkGameSystem& system = *s.system;
    if (s.frame++ % 3 == 0) {
        s.serverMs += 50;
        UpdateBatchTimeBase(system, s.serverMs);
        for (int k = 0; k < kPlayers; ++k) ApplyTransformEntry(system, EntryAt(k, s.serverMs));
        CarWork cars(s);
        for (int k = kPlayers; k < kPlayers + kCars; ++k) ApplyTransformEntry(system, EntryAt(k, s.serverMs));
    }
    UpdateServerClock(system, kFrame);
    SampleLocalState(system, kFrame);
    UpdatePuppetInterpolation(system, kFrame);
    UpdateRemoteCopies(system, kFrame);
    {
        CarWork cars(s);
        UpdateRemoteVehicles(system, kFrame);
    }
    UpdateRenderSet(system, kFrame);
    ApplyRemoteEquipment(system);
}

// Frames of the whole world, outside any measurement, for a change of scheme to settle.
void SettleFrames(Street& s, int frames) {
    for (int i = 0; i < frames; ++i) {
        Win::AdvanceSteadyClock(static_cast<int64_t>(kFrame * 1e9));
        SyncSteps(s);
        Engine::StepWorld(kFrame);
    }
}

// The frame under one car scheme, with the cars' work per followed car.
void MeasureFrames(benchmark::State& state, const char* options) {
    Street& s = TheStreet();
    Bench::UseOptions(options);
    SettleFrames(s, 120);
    // The 50 nearest spawn; up to 8 more keep their entity until they fall further behind.
    size_t spawned = s.system->registry.byNetId.size();
    if (spawned < 50 || spawned > 58) state.SkipWithError("the render set did not spawn the 50 nearest");
    size_t followed = SyncOf(*s.system).vehicles.size();
    if (followed != static_cast<size_t>(kCars)) state.SkipWithError("not every car is followed");
    uint64_t callsBefore = 0;
    for (const auto& [method, count] : s.scripts.CallCounts()) callsBefore += count;
    MachineShare share;
    s.carSeconds = 0;
    s.carShare = {};
    std::vector<double> perCar;
    for (auto _ : state) {
        Win::AdvanceSteadyClock(static_cast<int64_t>(kFrame * 1e9));
        double carBefore = s.carSeconds;
        MachineCalls before;
        auto start = Clock::now();
        SyncSteps(s);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        share.Add(before, MachineCalls());
        perCar.push_back((s.carSeconds - carBefore) * 1e6 / static_cast<double>(followed));
        Engine::StepWorld(kFrame);  // the engine's own frame, outside the budget
    }
    double frames = static_cast<double>(state.iterations());
    uint64_t callsAfter = 0;
    for (const auto& [method, count] : s.scripts.CallCounts()) callsAfter += count;
    state.counters["script_calls"] = static_cast<double>(callsAfter - callsBefore) / frames;
    state.counters["copies"] = static_cast<double>(s.system->registry.byNetId.size());
    share.Count(state);
    state.counters["cars"] = static_cast<double>(followed);
    double carFrames = frames * static_cast<double>(followed);
    state.counters["us_per_car"] = s.carSeconds * 1e6 / carFrames;
    state.counters["queries_per_car"] = s.carShare.queries / carFrames;
    state.counters["machine_us_per_car"] = s.carShare.queryNs / 1000 / carFrames;
    state.counters["game_bodies_per_car"] = s.carShare.bodies / carFrames;
    state.counters["game_us_per_car"] = s.carShare.bodyNs / 1000 / carFrames;
    state.counters["median_us_per_car"] = Median(std::move(perCar));
}

void BM_SyncStepsOfAFrame(benchmark::State& state) { MeasureFrames(state, ""); }
BENCHMARK(BM_SyncStepsOfAFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2);

void BM_SyncStepsOfAFrameCarsV2(benchmark::State& state) { MeasureFrames(state, "vehicles=v2\n"); }
BENCHMARK(BM_SyncStepsOfAFrameCarsV2)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2);

// One script call of the stand-in as the copy tick makes it.
void BM_OneStandInScriptCall(benchmark::State& state) {
    Street& s = TheStreet();
    Engine::Handle<Engine::IScriptable> copy = Engine::FindWorldEntity(s.system->registry.byNetId.begin()->second);
    bool allowPose = false;
    for (auto _ : state) CallScriptMethodWith(s.system, "GuardRemoteCopy", nullptr, copy, allowPose);
}
BENCHMARK(BM_OneStandInScriptCall)->Unit(benchmark::kNanosecond);

// One fault-tolerant copy as the wheel writes make it.
void BM_OneGuardedCopy(benchmark::State& state) {
    float spin = 0;
    float written = 1;
    for (auto _ : state) {
        bool copied = Engine::GuardedWrite(&spin, &written, sizeof written);
        benchmark::DoNotOptimize(copied);
    }
    if (spin != written) state.SkipWithError("the copy did not arrive");
}
BENCHMARK(BM_OneGuardedCopy)->Unit(benchmark::kNanosecond);

// One memory query of this machine as a readability check makes it, on a live copy's entity.
void BM_OneMemoryQuery(benchmark::State& state) {
    Street& s = TheStreet();
    Engine::Handle<Engine::IScriptable> copy = Engine::FindWorldEntity(s.system->registry.byNetId.begin()->second);
    Win::PSAPI_WORKING_SET_EX_INFORMATION entry;
    entry.VirtualAddress = copy.Get();
    for (auto _ : state) {
        bool answered = Win::QueryWorkingSetEx(&entry, sizeof entry);
        benchmark::DoNotOptimize(answered);
    }
    if (!entry.VirtualAttributes.Valid) state.SkipWithError("the copy's entity did not read as resident");
}
BENCHMARK(BM_OneMemoryQuery)->Unit(benchmark::kNanosecond);

// --- interpolation quality ---

struct Quality {
    double meanDelay = 0, maxDelay = 0, meanError = 0, maxError = 0, maxStep = 0, maxTrueStep = 0;
};

// The true path: a walk along a wandering heading at a changing pace (m, at server time s).
void TrueAt(double t, float& x, float& y) {
    double heading = 0.6 * std::sin(t * 0.4) + t * 0.3;
    double distance = 2 * t - 1.5 / 0.7 * (std::cos(t * 0.7) - 1);
    x = static_cast<float>(5 * std::cos(heading) + 0.1 * distance);
    y = static_cast<float>(5 * std::sin(heading) + 0.05 * distance);
}

void TruePath(double t, float& x, float& y, float& vx, float& vy) {
    constexpr double kStep = 1e-3;
    float x1, y1;
    TrueAt(t, x, y);
    TrueAt(t + kStep, x1, y1);
    vx = static_cast<float>((x1 - x) / kStep);
    vy = static_cast<float>((y1 - y) / kStep);
}

Quality Simulate(double fps, bool strict, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const double latency = 0.03, seconds = 60, send = 0.05;
    // The feed: every 50 ms of server time a snapshot, lost or arriving 30 to 70 ms later.
    std::vector<std::pair<double, Wire::TransformEntry>> arrivals;
    for (double at = 1; at < seconds; at += send) {
        if (unit(random) < 0.05) continue;
        Wire::TransformEntry e;
        e.time = static_cast<uint32_t>(std::lround(at * 1000));
        TruePath(at, e.x, e.y, e.vx, e.vy);
        e.velocitySent = 1;
        e.interval = static_cast<float>(send);
        arrivals.emplace_back(at + latency + 0.04 * unit(random), e);
    }
    std::sort(arrivals.begin(), arrivals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ServerClock clock;
    clock.clockEpochNs = 0;
    RemotePlayerRecord record;
    record.history.strictMode = strict;
    Quality q;
    size_t next = 0, frames = 0;
    float previousX = 0, previousY = 0, previousTrueX = 0, previousTrueY = 0;
    bool havePrevious = false;
    double dt = 1 / fps;
    for (double now = 1; now < seconds; now += dt) {
        int64_t localMs = static_cast<int64_t>(now * 1000);
        for (; next < arrivals.size() && arrivals[next].first <= now; ++next) {
            const Wire::TransformEntry& e = arrivals[next].second;
            AdvanceTimeBase(clock, e.time, localMs);
            PlayerSnapshot s;
            s.time = EntryServerTime(clock, e.time);
            s.x = e.x;
            s.y = e.y;
            s.vx = e.vx;
            s.vy = e.vy;
            s.velocitySent = 1;
            double serverNow = clock.offsetReady ? (localMs + clock.offsetMs) * 0.001 : clock.serverMs * 0.001;
            record.history.Push(s, e.interval, serverNow);
        }
        SlewOffset(clock, static_cast<float>(dt));
        if (!clock.offsetReady || record.history.snapshots.empty()) continue;
        double serverNow = (localMs + clock.offsetMs) * 0.001;
        FollowRenderDelay(record, RenderDelayTarget(record.history, strict), static_cast<float>(dt));
        double t = serverNow - record.delay;
        SampledState sample;
        record.history.Sample(t, sample);
        float tx, ty, tvx, tvy;
        TruePath(t, tx, ty, tvx, tvy);
        if (now < 5) continue;  // the clock and the delay settle first
        ++frames;
        double error = std::hypot(sample.x - tx, sample.y - ty);
        q.meanError += error;
        q.maxError = std::max(q.maxError, error);
        q.meanDelay += record.delay;
        q.maxDelay = std::max(q.maxDelay, record.delay);
        if (havePrevious) {
            q.maxStep = std::max(q.maxStep, static_cast<double>(std::hypot(sample.x - previousX, sample.y - previousY)));
            q.maxTrueStep = std::max(q.maxTrueStep, static_cast<double>(std::hypot(tx - previousTrueX, ty - previousTrueY)));
        }
        previousX = sample.x;
        previousY = sample.y;
        previousTrueX = tx;
        previousTrueY = ty;
        havePrevious = true;
    }
    q.meanError /= static_cast<double>(frames);
    q.meanDelay /= static_cast<double>(frames);
    return q;
}

void PrintInterpolation() {
    std::printf("\ninterpolation of a 20 Hz feed, 5 %% loss, 0..40 ms jitter (30 ms latency)\n");
    std::printf("%-14s %5s  %-19s %-19s %-25s %s\n", "profile", "fps", "delay mean/max ms", "error mean/max m",
                "largest step / true step", "ratio (<= 1.5)");
    for (bool strict : {false, true}) {
        for (double fps : {60.0, 144.0}) {
            Quality q = Simulate(fps, strict, 7);
            double ratio = q.maxStep / q.maxTrueStep;
            std::printf("%-14s %5.0f  %7.1f / %-9.1f %7.3f / %-9.3f %8.4f / %-14.4f %.2f %s\n",
                        strict ? "locomotion=v2" : "defaults", fps, q.meanDelay * 1000, q.maxDelay * 1000, q.meanError,
                        q.maxError, q.maxStep, q.maxTrueStep, ratio, ratio <= 1.5 ? "ok" : "OVER");
        }
    }
    std::printf("wished: a render delay under 100 ms (printed, not asserted: the defaults keep 100 ms at least,\n"
                "locomotion=v2 keeps 75 to 180 ms plus the arrival delay)\n");
}

class BudgetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.run_name.str();
            auto perCar = run.counters.find("us_per_car");
            if (name.starts_with("BM_SyncStepsOfAFrame") && perCar != run.counters.end()) {
                Scheme& scheme = name.starts_with("BM_SyncStepsOfAFrameCarsV2") ? v2 : older;
                scheme.frameUs = run.GetAdjustedRealTime();
                scheme.carUs = perCar->second;
                scheme.carQueries = run.counters.at("queries_per_car");
                scheme.machineUs = run.counters.at("machine_us_per_car");
                scheme.gameBodies = run.counters.at("game_bodies_per_car");
                scheme.gameUs = run.counters.at("game_us_per_car");
                scheme.medianUs = run.counters.at("median_us_per_car");
            }
            if (name == "BM_SyncStepsOfAFrame" || name.starts_with("BM_SyncStepsOfAFrame/")) {
                frameUs = run.GetAdjustedRealTime();
                frameShare = MachineShare::Of(run);
            }
        }
    }
    struct Scheme {
        double frameUs = 0, carUs = 0, carQueries = 0, machineUs = 0, gameBodies = 0, gameUs = 0, medianUs = 0;
    };
    double frameUs = 0;
    MachineShare frameShare;
    Scheme older, v2;
};

// Per followed car: the cars' whole work, checked, and beside it what of it was this machine's
// system calls (memory queries) and the bodies of the game's functions the cars called.
void PrintCars(const BudgetReporter& r) {
    std::printf("\nthe %d cars followed, with the %d players (the remote-world frame above is the older scheme's)\n",
                kCars, kPlayers);
    const std::pair<const char*, const BudgetReporter::Scheme*> schemes[] = {{"older scheme", &r.older},
                                                                             {"vehicles=v2", &r.v2}};
    for (const auto& [name, scheme] : schemes) {
        if (scheme->frameUs <= 0) continue;
        std::printf("  %-13s whole frame %.1f us; a car %.2f us, median of the frames (%s the %.0f us budget), "
                    "%.2f us on average (%.1f us for the %d); of it %.1f memory queries, timed in them, %.2f us, "
                    "and %.1f game function bodies, timed in them, %.2f us\n",
                    name, scheme->frameUs, scheme->medianUs, scheme->medianUs <= kCarBudgetUs ? "within" : "OVER",
                    kCarBudgetUs, scheme->carUs, scheme->carUs * kCars, kCars, scheme->carQueries, scheme->machineUs,
                    scheme->gameBodies, scheme->gameUs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.frameUs > 0) {
        double frameUs = reporter.frameUs;
        std::printf("\nsync steps of a frame: %.1f us, %.2f of the %.0f us budget (%s)\n", frameUs,
                    frameUs / kBudgetUs, kBudgetUs, frameUs <= kBudgetUs ? "within" : "OVER");
        reporter.frameShare.Print(1000, "us");
    }
    PrintCars(reporter);
    PrintInterpolation();
    benchmark::Shutdown();
    return 0;
}
