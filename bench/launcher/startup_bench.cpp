// What the launcher reads at start before its window can show: the effective configuration
// (built-in default, config.json beside the program, the remote overlay) and the player's
// settings, as the pages' views. Target: under 2 ms together.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "launcher/app/config.h"
#include "launcher/app/config_defaults.h"
#include "launcher/app/config_merge.h"
#include "launcher/app/folders.h"
#include "launcher/app/settings.h"
#include "launcher/testing/sandbox.h"
#include "platform/win/paths.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLocalConfig = R"({
  "links": {"site": "https://example.invalid/"},
  "projects": [
    {"id": "cyber", "server": {"ip": "203.0.113.7", "port": 7777, "password": "pw"}},
    {"id": "second", "name": "Second", "server": {"ip": "203.0.113.8", "port": 7778}}
  ]
})";

constexpr const char* kSettings = R"({
  "lang": "en", "autostart": true, "closeOnLaunch": false,
  "gamePaths": {"cyber": "C:\\Games\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe"},
  "project": "cyber", "sound": true, "volume": 60,
  "auth": {"token": "t", "steamid": "76561190000000000", "name": "Player", "avatar": "https://a.invalid/a.png"}
})";

// config.json beside this program for the run, removed afterwards.
class LocalConfigFile {
public:
    LocalConfigFile() : path_(*Win::ToHostPath(util::exe_dir()) / "config.json") {
        std::ofstream(path_) << kLocalConfig;
    }
    ~LocalConfigFile() { fs::remove(path_); }

private:
    fs::path path_;
};

void StartupReads(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    LocalConfigFile local;
    if (!config::save_settings(util::Json::parse(kSettings))) {
        state.SkipWithError("settings could not be written");
        return;
    }
    for (auto _ : state) {
        util::Json page_config = config::public_config();
        util::Json page_settings = config::settings_for_ui();
        benchmark::DoNotOptimize(page_config);
        benchmark::DoNotOptimize(page_settings);
    }
}
BENCHMARK(StartupReads)->Unit(benchmark::kMicrosecond);

// The baseline: the merge alone, without touching the disk.
void MergeOnly(benchmark::State& state) {
    util::Json overlay = util::Json::parse(kLocalConfig);
    for (auto _ : state) {
        config::Config merged = config::merge_config(config::default_config_text(), overlay);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(MergeOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
