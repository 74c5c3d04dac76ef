#pragma once
// Runs the registered benchmarks and, after the usual table, prints each measured rate next to a
// baseline measured in the same run and next to its target, each overhead (time added per item
// over the baseline) next to its budget, and each ratio of times next to its budget, so that a
// reader sees at a glance whether this machine meets the budget. Rates come from the
// benchmarks' items per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace Vantorel::Bench {

struct RateCheck {
    std::string benchmark;  // the measured benchmark's name
    std::string baseline;   // a simpler operation measured in the same run
    double targetPerSecond; // the budget, in items per second
    std::string what;       // "batches", "closures", "lookups"
};

struct OverheadCheck {
    std::string benchmark;  // the measured benchmark's name
    std::string baseline;   // the same work without what is measured, in the same run
    double maxAddedNs;      // the budget: time added per item
    std::string what;       // "weak releases"
};

struct RatioCheck {
    std::string benchmark;  // the measured benchmark's name
    std::string baseline;   // the same work measured another way in the same run
    double maxRatio;        // the budget: at most this many times the baseline's time; 0 for none
};

// Call from main after benchmark::Initialize.
int RunWithRatios(const std::vector<RateCheck>& checks, const std::vector<OverheadCheck>& overheads = {},
                  const std::vector<RatioCheck>& ratios = {});

}  // namespace Vantorel::Bench
