/*
 * Collects each benchmark's items per second while the usual console table prints, then judges
 * those rates against the caller's budgets. The reporter fills a map from benchmark name to rate,
 * and the printing code only looks names up in it once the run is over. Times come from inverting
 * rates: 1e9 / rate is nanoseconds per item. A check whose measured benchmark left no rate prints
 * nothing.
 */
#include "bench/wire/ratio_reporter.h"

#include <cstdio>
#include <map>

namespace Vantorel::Bench {
namespace {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto found = run.counters.find("items_per_second");
            // Keyed by the run's full name, arguments included, so a check must spell it the same
            // way. A later run under the same name replaces the earlier rate.
            if (found != run.counters.end()) rates[run.benchmark_name()] = found->second.value;
        }
    }
    std::map<std::string, double> rates;
};

void PrintOverhead(const OverheadCheck& check, const std::map<std::string, double>& rates) {
    auto measured = rates.find(check.benchmark);
    auto baseline = rates.find(check.baseline);
    if (measured == rates.end() || baseline == rates.end()) return;
    double measuredNs = 1e9 / measured->second;
    double baselineNs = 1e9 / baseline->second;
    // For example, 40 M/s measured and 50 M/s for the baseline are 25 and 20 ns, so 5 ns added. A
    // faster measured benchmark gives a negative number.
    double added = measuredNs - baselineNs;
    std::printf("%s: %.2f ns more per %s than %s (%.2f against %.2f ns), budget under %.2f ns: %s\n",
                check.benchmark.c_str(), added, check.what.c_str(), check.baseline.c_str(), measuredNs, baselineNs,
                check.maxAddedNs, added < check.maxAddedNs ? "met" : "NOT met");
}

void PrintRatio(const RatioCheck& check, const std::map<std::string, double>& rates) {
    auto measured = rates.find(check.benchmark);
    auto baseline = rates.find(check.baseline);
    if (measured == rates.end() || baseline == rates.end()) return;
    // Time is the inverse of rate, so the baseline goes on top: 10 M/s against a measured 4 M/s is
    // 2.50x the time.
    double ratio = baseline->second / measured->second;
    std::printf("%s: %.2fx the time of %s", check.benchmark.c_str(), ratio, check.baseline.c_str());
    if (check.maxRatio > 0) {
        std::printf(", budget at most %.2fx: %s", check.maxRatio, ratio <= check.maxRatio ? "met" : "NOT met");
    }
    std::printf("\n");
}

}  // namespace

int RunWithRatios(const std::vector<RateCheck>& checks, const std::vector<OverheadCheck>& overheads,
                  const std::vector<RatioCheck>& ratios) {
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const RateCheck& check : checks) {
        auto measured = reporter.rates.find(check.benchmark);
        auto baseline = reporter.rates.find(check.baseline);
        if (measured == reporter.rates.end()) continue;
        double rate = measured->second;
        std::printf("%s: %.2f M %s/s (%.0f ns each), target %.2f M/s: %s", check.benchmark.c_str(), rate / 1e6,
                    check.what.c_str(), 1e9 / rate, check.targetPerSecond / 1e6,
                    rate >= check.targetPerSecond ? "met" : "NOT met");
        // A missing baseline costs only this comparison; the target was already judged without it.
        if (baseline != reporter.rates.end()) {
            std::printf(", %.2fx the time of %s", baseline->second / rate, check.baseline.c_str());
        }
        std::printf("\n");
    }
    for (const OverheadCheck& check : overheads) PrintOverhead(check, reporter.rates);
    for (const RatioCheck& check : ratios) PrintRatio(check, reporter.rates);
    benchmark::Shutdown();
    return 0;
}

}  // namespace Vantorel::Bench
