// The copy drive's per-copy work against its budgets:
// 1. the animation layer's feed for one copy and one frame (5 us a copy): a copy that walks,
//    turns, stops and jumps in a loop, so that every machine of the feed runs;
// 2. the controller's move step and animation step as an engine worker calls them for a copy
//    walking after its target (1 us a call each), checked on the whole call; beside the move step,
//    what of it was this machine's memory queries and the bodies of game functions it called.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bench/session/logged_in_session.h"
#include "bench/session/machine_calls.h"
#include "platform/engine/game_world.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/world.h"
#include "platform/net/memory_sockets.h"
#include "platform/win/clock.h"
#include "plugin/sync/copydrive/animation_layer_feed.h"
#include "plugin/sync/copydrive/engine.h"
#include "tools/gamehost/game_scripts.h"

namespace {

constexpr double kBudgetNs = 5000;
constexpr double kStepBudgetNs = 1000;
constexpr float kStep = 1.0f / 120;

void BM_ComputeLayerFeed(benchmark::State& state) {
    Vantorel::AnimLayerState s;
    Vantorel::AnimLayerTuning tuning;
    const Vantorel::LayerClipSet& clips = Vantorel::LayerClipSetOf(1);
    Vantorel::AnimLayerInput in;
    in.dt = 1.0f / 60;
    in.active = true;
    int frame = 0;
    for (auto _ : state) {
        float t = static_cast<float>(frame++ % 600) / 60;
        in.speed = t < 6 ? 1.5f + 3 * std::sin(t) * std::sin(t) : 0;
        in.moveAngle = 40 * std::sin(0.7f * t);
        in.inAir = t > 3 && t < 3.5f;
        benchmark::DoNotOptimize(Vantorel::ComputeLayerFeed(s, in, clips, tuning));
    }
}
BENCHMARK(BM_ComputeLayerFeed)->Unit(benchmark::kNanosecond);

// One copy under the copy drive in a logged-in session, walking after its target.
struct DrivenCopy {
    Vantorel::CopyController* controller = nullptr;
    Vantorel::CopyDriveState state;
};

DrivenCopy& TheCopy() {
    static DrivenCopy* copy = [] {
        static Vantorel::Net::MemorySockets sockets;
        static GameHost::GameScripts scripts;
        Vantorel::Bench::LoggedInSession(sockets, scripts);
        Win::DriveSteadyClock();
        Engine::SpawnLocalPlayer({1}, {0, 0, 0, 1});
        auto* c = new DrivenCopy();
        Engine::Handle<Engine::Entity> entity(Engine::MakeHandle<Engine::NPCPuppet>());
        entity->entityId = Engine::EntityID{5001};
        entity->SetWorldPosition({2, 0, 0, 1});
        Engine::AddWorldEntity(entity);
        Engine::StepWorld(kStep);  // attached
        Engine::AddLocomotion(*entity.Get());
        if (Vantorel::EngageCopyDrive(1, entity) != Vantorel::kEngaged) return c;
        c->controller = static_cast<Vantorel::CopyController*>(Engine::FindMoveComponent(*entity.Get())->controller);
        c->state.active = true;
        c->state.style = 2;
        c->state.action = 3;
        c->state.speed = 1.4f;
        c->state.targetX = 2;
        c->state.targetY = 3;
        c->state.targetYaw = 30;
        Vantorel::WriteCopyDriveState(*c->controller, c->state);
        return c;
    }();
    return *copy;
}

// The engine applies no step here, so the copy stays a walk away from its target and every step
// takes the whole road: follow, bounds, turn. Marking the state fresh keeps the copy from the
// stand-still it comes to 31 steps after the game thread's last write.
void BM_CopyControllerMoveStep(benchmark::State& state) {
    DrivenCopy& c = TheCopy();
    if (!c.controller) return state.SkipWithError("the copy drive did not engage");
    float translation[4], rotation[4];
    Vantorel::Bench::MachineCalls before;
    for (auto _ : state) {
        c.controller->stepsSinceWrite.store(0, std::memory_order_relaxed);
        Vantorel::CopyControllerSetStep(c.controller, kStep);
        Vantorel::CopyControllerMoveStep(c.controller, translation, rotation);
        benchmark::DoNotOptimize(translation);
    }
    Vantorel::Bench::MachineShare share;
    share.Add(before, Vantorel::Bench::MachineCalls());
    share.Count(state);
    if (!(translation[1] > 0)) state.SkipWithError("the copy did not step toward its target");
}
BENCHMARK(BM_CopyControllerMoveStep)->Unit(benchmark::kNanosecond);

void BM_CopyControllerAnimStep(benchmark::State& state) {
    DrivenCopy& c = TheCopy();
    if (!c.controller) return state.SkipWithError("the copy drive did not engage");
    for (auto _ : state) benchmark::DoNotOptimize(Vantorel::CopyControllerAnimStep(c.controller, kStep));
}
BENCHMARK(BM_CopyControllerAnimStep)->Unit(benchmark::kNanosecond);

class BudgetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.run_name.str();
            if (name.starts_with("BM_ComputeLayerFeed")) feedNs = run.GetAdjustedRealTime();
            if (name.starts_with("BM_CopyControllerMoveStep")) {
                moveNs = run.GetAdjustedRealTime();
                moveShare = Vantorel::Bench::MachineShare::Of(run);
            }
            if (name.starts_with("BM_CopyControllerAnimStep")) animNs = run.GetAdjustedRealTime();
        }
    }
    double feedNs = 0, moveNs = 0, animNs = 0;
    Vantorel::Bench::MachineShare moveShare;
};

void PrintAgainstBudget(const char* what, double ns, double budgetNs) {
    if (ns <= 0) return;
    std::printf("%s: %.0f ns, %.2f of the %.0f ns budget (%s)\n", what, ns, ns / budgetNs, budgetNs,
                ns <= budgetNs ? "within" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintAgainstBudget("layer feed of one copy", reporter.feedNs, kBudgetNs);
    PrintAgainstBudget("controller move step", reporter.moveNs, kStepBudgetNs);
    if (reporter.moveNs > 0) reporter.moveShare.Print(1, "ns");
    PrintAgainstBudget("controller animation step", reporter.animNs, kStepBudgetNs);
    benchmark::Shutdown();
    return 0;
}
