#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "platform/engine/script_call.h"
#include "platform/win/memory.h"

namespace Vantorel::Bench {

// The stand-in's work made so far that is not the measured code's own, with the time spent in it:
// its system calls (memory queries), and the bodies of the game's functions that the code calls,
// the game's work on its platform. Benchmarks check the whole of what they measure and print these
// beside it, so that a reader sees what of the figure the platform's work was.
struct MachineCalls {
    uint64_t queries = Win::MemoryQueriesMade();
    uint64_t systemNanoseconds = Win::MemoryQueryNanoseconds();
    uint64_t scriptBodies = Engine::ScriptBodiesRun(), scriptNanoseconds = Engine::ScriptBodyNanoseconds();
};

// That work inside the measured stretches of a benchmark: added up stretch by stretch, kept as the
// run's counters per iteration, and read back from the run by its reporter.
struct MachineShare {
    double queries = 0, queryNs = 0, bodies = 0, bodyNs = 0;

    void Add(const MachineCalls& before, const MachineCalls& after) {
        queries += static_cast<double>(after.queries - before.queries);
        queryNs += static_cast<double>(after.systemNanoseconds - before.systemNanoseconds);
        bodies += static_cast<double>(after.scriptBodies - before.scriptBodies);
        bodyNs += static_cast<double>(after.scriptNanoseconds - before.scriptNanoseconds);
    }

    void Count(benchmark::State& state) const {
        auto perIteration = [](double value) { return benchmark::Counter(value, benchmark::Counter::kAvgIterations); };
        state.counters["machine_calls"] = perIteration(queries);
        state.counters["machine_ns"] = perIteration(queryNs);
        state.counters["game_bodies"] = perIteration(bodies);
        state.counters["game_ns"] = perIteration(bodyNs);
    }

    static MachineShare Of(const benchmark::BenchmarkReporter::Run& run) {
        return {run.counters.at("machine_calls"), run.counters.at("machine_ns"), run.counters.at("game_bodies"),
                run.counters.at("game_ns")};
    }

    // Two lines beside an iteration's figure, in `unit` of `unitNs` nanoseconds each.
    void Print(double unitNs, const char* unit) const {
        std::printf("  of it %.4g memory queries of this machine, timed in them, %.1f %s,\n"
                    "  and %.4g game function bodies, timed in them, %.1f %s\n",
                    queries, queryNs / unitNs, unit, bodies, bodyNs / unitNs, unit);
    }
};

}  // namespace Vantorel::Bench
