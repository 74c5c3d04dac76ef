// The script adapter's frame with ten loaded idle resources, and the time from the login (the
// package service's start) to a started resource, downloaded and from the cache. The fake
// package server answers in the same process, so the second pair also counts the exchanges with
// the server (frames whose pump sent something): in the game each one waits for at least one
// frame, about 16.7 ms at 60 frames a second, plus the network's round trip.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/packages/package_service.h"
#include "plugin/packages/script_game.h"
#include "tests/packages/test_package.h"

namespace {

using namespace Vantorel;
using Packages::PackageService;
namespace PackageTesting = Packages::Testing;

PackageTesting::ServedPackage IdleResource(const std::string& name) {
    PackageTesting::PackageContent content{
        name, 1, Packages::PackageType::Script, 1,
        {{"resource.lua", "resource { name = '" + name +
                              "', api = 1, scripts = { 'main.lua' }, permissions = { 'net', 'command' } }"},
         {"main.lua", "net.on('ping', function(n) net.send('pong', n) end)\n"
                      "command.register('" + name + "', function() end)\n"}}};
    return PackageTesting::BuildPackage(content, PackageTesting::TestKey());
}

// The package service and the adapter as the game's tick drives them, with the fake server.
class Session {
public:
    explicit Session(const std::vector<std::string>& names) {
        Log::SetSink([this](Log::Level, std::string_view line) {
            if (line.find("] started, version") != std::string_view::npos) ++started_;
        });
        RecordGameThread();
        for (const std::string& name : names) server_.Serve(IdleResource(name));
        PackageService::Instance().Configure(cache_.Path(), {}, {PackageTesting::TestKey().Public()});
    }
    ~Session() {
        PackageService::Instance().Stop();
        ScriptGame::Ensure();
        Log::SetSink({});
    }

    // The login, then frames until `count` resources started; the exchanges it took.
    int Login(size_t count) {
        started_ = 0;
        PackageService::Instance().Start("127.0.0.1:7777");
        int exchanges = 0;
        while (started_ < count) exchanges += Frame() ? 1 : 0;
        return exchanges;
    }
    void Logout() {
        PackageService::Instance().Stop();
        ScriptGame::Ensure();
    }

    // True when the frame's pump sent something to the server.
    bool Frame() {
        ScriptGame::Ensure();
        bool sent = false;
        PackageService::Instance().Pump([this, &sent](Packages::Bytes message) {
            sent = true;
            for (const Packages::Bytes& answer : server_.Handle(message)) PackageService::Instance().Receive(answer);
        });
        return sent;
    }

    void ClearCache() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(cache_.Path())) std::filesystem::remove_all(entry, ignored);
    }

private:
    PackageTesting::FakePackageServer server_;
    PackageTesting::TempFolder cache_{PackageTesting::TempFolder::Kind::InMemory};
    size_t started_ = 0;
};

std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("idle" + std::to_string(i));
    return names;
}

void EnsureWithTenIdleResources(benchmark::State& state) {
    Session session(Names(10));
    session.Login(10);
    for (auto _ : state) ScriptGame::Ensure();
    session.Logout();
}
BENCHMARK(EnsureWithTenIdleResources)->Unit(benchmark::kMicrosecond);

void LoginToStartedResource(benchmark::State& state, bool fromCache) {
    Session session(Names(1));
    if (fromCache) {
        session.Login(1);
        session.Logout();
    }
    int exchanges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!fromCache) session.ClearCache();
        state.ResumeTiming();
        exchanges = session.Login(1);
        state.PauseTiming();
        session.Logout();
        state.ResumeTiming();
    }
    state.counters["exchanges"] = exchanges;
}
BENCHMARK_CAPTURE(LoginToStartedResource, downloaded, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoginToStartedResource, from_cache, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
