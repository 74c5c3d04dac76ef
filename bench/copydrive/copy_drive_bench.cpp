// The animation layer's feed for one copy and one frame, against its budget of 5 us a copy: a
// copy that walks, turns, stops and jumps in a loop, so that every machine of the feed runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "plugin/sync/animation_layer_feed.h"

namespace {

constexpr double kBudgetNs = 5000;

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

class BudgetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_name.str().starts_with("BM_ComputeLayerFeed")) feedNs = run.GetAdjustedRealTime();
        }
    }
    double feedNs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.feedNs > 0) {
        std::printf("\nlayer feed of one copy: %.0f ns, %.2f of the %.0f ns budget (%s)\n", reporter.feedNs,
                    reporter.feedNs / kBudgetNs, kBudgetNs, reporter.feedNs <= kBudgetNs ? "within" : "OVER");
    }
    benchmark::Shutdown();
    return 0;
}
