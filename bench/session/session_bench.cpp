// The network game system's tick with no remote entities: logged in, in the world, the stand-in
// game's scripts installed, the transport's in-memory back-end with nothing to receive. The
// target is under 5 microseconds a tick.
#include <benchmark/benchmark.h>

#include "bench/session/logged_in_session.h"

namespace {

using namespace Vantorel;

void BM_TickLoggedInWithoutRemotes(benchmark::State& state) {
    static Net::MemorySockets sockets;
    static GameHost::GameScripts scripts;
    static NetworkGameSystem& system = Bench::LoggedInSession(sockets, scripts);
    if (!system.FullyConnected || !system.inWorld) state.SkipWithError("the session did not log in");
    for (auto _ : state) system.GameTick(1.0f / 60);
    state.counters["sync_ticks"] = static_cast<double>(scripts.Calls("OnSyncTick"));
}
BENCHMARK(BM_TickLoggedInWithoutRemotes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
