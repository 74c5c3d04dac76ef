// The online services while they wait: a presence thread connected to a Discord client, a
// pending login that polls every 2 s, and status queries waiting on a silent query port, all at
// once for 10 s of wall time. Reported: the process's CPU time per second of wall time, beside
// the CPU time of a thread that only sleeps in 250 ms steps over the same window (the cost of a
// wake-up differs much between machines). Target: at most 1 ms of CPU per second. The login
// service answers from a child process, so that only the launcher's side is measured.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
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
#include "platform/win/command_line.h"
#include "platform/win/modules.h"
#include "platform/win/processes.h"
#include "platform/win/test_peers.h"

namespace {

constexpr auto kWindow = std::chrono::seconds(10);
constexpr const char* kServeLoginFlag = "--serve-login-polls";

double cpu_seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The child: a login service whose polls never confirm. Prints its port, then serves until ended.
int serve_login_polls() {
    testing_support::ScriptedHttp http;
    http.answer("/auth/poll", R"({"ok":false})");
    std::printf("%s\n", http.url("/auth").c_str());
    std::fflush(stdout);
    for (;;) pause();
}

struct LoginService {
    Win::CreatedProcess process;
    std::string url;
};

std::optional<LoginService> start_login_service() {
    LoginService service;
    Win::StartupInfo startup;
    startup.stdoutToPipe = true;
    std::string line = Win::BuildCommandLine(std::vector<std::string>{Win::GetModuleFileName(nullptr), kServeLoginFlag});
    if (!Win::CreateProcess(line, Win::CREATE_NO_WINDOW, startup, service.process)) return std::nullopt;
    char buffer[256];
    size_t got = 0;
    while (service.url.find('\n') == std::string::npos && service.process.stdoutPipe.Read(buffer, sizeof buffer, got) && got > 0) {
        service.url.append(buffer, got);
    }
    if (service.url.find('\n') == std::string::npos) return std::nullopt;
    service.url.resize(service.url.find('\n'));
    return service;
}

// Accepts the presence thread and answers its handshake and first activity, then leaves the
// connection open and quiet: the client at rest, costing this process nothing.
std::optional<Win::Testing::UnixTestConnection> connect_presence(Win::Testing::UnixSocketTestListener& listener) {
    std::optional<Win::Testing::UnixTestConnection> client = listener.Accept(20000);
    if (!client) return std::nullopt;
    for (int frame = 0; frame < 2; ++frame) {
        if (!testing_support::read_ipc_frame(*client)) return std::nullopt;
        testing_support::write_ipc_frame(*client, 1, frame == 0 ? testing_support::kReadyDispatch : "{}");
    }
    return client;
}

void IdleOnlineServices(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    std::optional<LoginService> login_service = start_login_service();
    if (!login_service) {
        state.SkipWithError("the login service did not start");
        return;
    }
    testing_support::ScriptedHttp configuration;
    testing_support::use_remote_config(configuration, {{"authUrl", login_service->url}});
    testing_support::DiscordRuntime runtime(sandbox.machine().Scratch() / "runtime");
    Win::Testing::UnixSocketTestListener listener(runtime.pipe(0));
    Win::Testing::UdpTestPeer silent_query_port;

    for (auto _ : state) {
        discord::start_presence("https://discord.vantorel.invalid/", 0, [] { return util::Json{{"online", false}}; });
        std::optional<Win::Testing::UnixTestConnection> client = connect_presence(listener);
        if (!client) {
            state.SkipWithError("the presence did not connect");
            break;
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
        if (testing_support::read_ipc_frame(*client)) testing_support::write_ipc_frame(*client, 1, "{}");
        stopped.get();
        state.counters["process_cpu_ms_per_s"] = 1000.0 * process / wall;
        state.counters["sleeping_thread_cpu_ms_per_s"] = 1000.0 * sleeper_cpu / wall;
        state.counters["process_in_sleeping_threads"] = sleeper_cpu > 0 ? process / sleeper_cpu : 0;
    }
    login_service->process.process.Terminate(0);
}
BENCHMARK(IdleOnlineServices)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kServeLoginFlag) == 0) return serve_login_polls();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
