// Fast commands answered while a slow one runs: 100 game_running calls through the dispatcher,
// the blocking pool and the main loop, once with nothing else running and once while a body
// takes 2 s. Targets: the median answer while busy within 1.5 times the median alone, and no
// answer over 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "launcher/app/commands.h"
#include "launcher/testing/fake_services.h"
#include "launcher/testing/sandbox.h"
#include "platform/webview/fake_application.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::FakeServices;
using testing_support::Sandbox;
using testing_support::ServicesInstallation;

constexpr int kCalls = 100;

struct Latencies {
    double median_ms = 0;
    double max_ms = 0;
};

Latencies alone;
Latencies busy;

class Launcher {
public:
    Launcher() {
        app.set_command_handler([this](WebView::Invocation& call) { return app::invoke_handler(app, call); });
        services.answer("game_running", false);
        services.answer("game_launch", util::Json::object());
        services.act("game_launch", [] { std::this_thread::sleep_for(std::chrono::seconds(2)); });
    }

    // The answer time of each of `kCalls` fast commands, one after the other.
    Latencies fast_calls() {
        std::vector<double> times;
        for (int i = 0; i < kCalls; ++i) {
            Clock::time_point sent = Clock::now();
            app.invoke_json("main", "game_running", R"({"id":"cyber"})")->wait();
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }
        std::sort(times.begin(), times.end());
        return {times[times.size() / 2], times.back()};
    }

    Sandbox sandbox;
    FakeServices services;
    ServicesInstallation installed{services};
    WebView::FakeApplication app;
};

void FastCommandsAlone(benchmark::State& state) {
    Launcher launcher;
    for (auto _ : state) {
        alone = launcher.fast_calls();
    }
    state.counters["median_ms"] = alone.median_ms;
    state.counters["max_ms"] = alone.max_ms;
}
BENCHMARK(FastCommandsAlone)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void FastCommandsBesideASlowBody(benchmark::State& state) {
    Launcher launcher;
    for (auto _ : state) {
        auto slow = launcher.app.invoke_json("main", "game_launch", R"({"id":"cyber"})");
        busy = launcher.fast_calls();
        if (slow->answered()) {
            state.SkipWithError("the slow body ended before the fast commands did");
        }
        slow->wait();
    }
    state.counters["median_ms"] = busy.median_ms;
    state.counters["max_ms"] = busy.max_ms;
}
BENCHMARK(FastCommandsBesideASlowBody)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (alone.median_ms <= 0 || busy.median_ms <= 0) {
        return 0;
    }
    double ratio = busy.median_ms / alone.median_ms;
    std::printf("fast commands: median %.3f ms alone, %.3f ms beside a 2 s body: ratio %.2f (target <= 1.50)\n",
                alone.median_ms, busy.median_ms, ratio);
    std::printf("slowest answer beside the slow body: %.3f ms (target <= 50 ms)%s\n", busy.max_ms,
                busy.max_ms > 50 ? "  OVER" : "");
    return 0;
}
