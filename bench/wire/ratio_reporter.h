#pragma once
// Runs the registered benchmarks and, after the usual table, prints each measured rate next to a
// baseline measured in the same run and next to its target, so that a reader sees at a glance
// whether this machine meets the budget.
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

// Call from main after benchmark::Initialize.
int RunWithRatios(const std::vector<RateCheck>& checks);

}  // namespace Vantorel::Bench
