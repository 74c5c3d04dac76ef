// The online services while they wait: a presence thread connected to a Discord client, a
// pending login that polls every 2 s, and status queries waiting on a silent query port, all at
// once for 10 s of wall time. Reported: the process's CPU time per second of wall time, beside
// the CPU time of a thread that only sleeps in 250 ms steps over the same window. Target: at
// most 1 ms of CPU per second.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "launcher/game/a2s_query.h"
#include "launcher/game/browser_login.h"
#include "launcher/game/discord_presence.h"
#include "launcher/testing/discord_peer.h"
#include "launcher/testing/remote_config.h"
#include "launcher/testing/sandbox.h"
#include "launcher/testing/scripted_http.h"
#include "platform/win/clock.h"
#include "platform/win/test_peers.h"

namespace {

constexpr auto kWindow = std::chrono::seconds(10);

double cpu_seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Accepts the presence thread and answers its handshake and first activity, then stays silent
// with the connection open: the client at rest, costing this process nothing.
std::optional<Win::Testing::UnixTestConnection> connect_presence(Win::Testing::UnixSocketTestListener& listener) {
    std::optional<Win::Testing::UnixTestConnection> client = listener.Accept(20000);
    if (!client) return std::nullopt;
    for (int frame = 0; frame < 2; ++frame) {
        std::optional<testing_support::IpcFrame> received = testing_support::read_ipc_frame(*client);
        if (!received) return std::nullopt;
        testing_support::write_ipc_frame(*client, 1, frame == 0 ? testing_support::kReadyDispatch : "{}");
    }
    return client;
}

void IdleOnlineServices(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    testing_support::ScriptedHttp http;
    http.answer("/auth/poll", R"({"ok":false})");
    testing_support::use_remote_config(http, {{"authUrl", http.url("/auth")}});
    testing_support::DiscordRuntime runtime(sandbox.machine().Scratch() / "runtime");
    Win::Testing::UnixSocketTestListener listener(runtime.pipe(0));
    Win::Testing::UdpTestPeer silent_query_port;

    for (auto _ : state) {
        discord::start_presence("https://discord.vantorel.invalid/", 0, [] { return util::Json{{"online", false}}; });
        std::optional<Win::Testing::UnixTestConnection> client = connect_presence(listener);
        if (!client) {
            state.SkipWithError("the presence did not connect");
            discord::stop_presence();
            return;
        }
        auto login = std::async(std::launch::async, [] { return auth::browser_login(); });
        std::atomic<bool> window_open{true};
        std::thread queries([&] {
            while (window_open) benchmark::DoNotOptimize(status::query_a2s("127.0.0.1", silent_query_port.Port()));
        });
        std::atomic<double> sleeper_cpu{0};
        std::thread sleeper([&] {
            double started = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            while (window_open) Win::Sleep(250);
            sleeper_cpu = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - started;
        });

        double process_started = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        auto wall_started = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kWindow);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_started).count();
        double process = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_started;

        window_open = false;
        auth::cancel_login();
        login.get();
        queries.join();
        sleeper.join();
        auto stopped = std::async(std::launch::async, [] { discord::stop_presence(); });
        if (auto cleared = testing_support::read_ipc_frame(*client)) testing_support::write_ipc_frame(*client, 1, "{}");
        stopped.get();
        state.counters["process_cpu_ms_per_s"] = 1000.0 * process / wall;
        state.counters["sleeping_thread_cpu_ms_per_s"] = 1000.0 * sleeper_cpu / wall;
    }
}
BENCHMARK(IdleOnlineServices)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
