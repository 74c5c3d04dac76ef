// A flood of page events in the stand-in game with Chromium behind the page: the game server sends
// 20,000 lines for the page, 500 at once four times a second from 20 s after the login (a burst of
// more than 1000 overflows the connection's receive queue, which ends the session as the
// networking library does), and the game's frames are read from its world dump. Beside it the same
// run with one line at each of those moments: the game frames over 50 ms from 1 s before the
// first burst to 5 s after the last ("long_frames" with the flood, "long_frames_quiet" without; the
// flood must add none) and the longest frame of each window. The page counts what it got.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kBursts = 40;
constexpr int kBurstLines = 500;
constexpr double kBurstSpacing = 0.25;  // s
constexpr int kFloodAt = 20;            // s after the login
constexpr const char* kLine = "UI|bench:flood|{}";

struct Run {
    int longFrames = 0;
    double longestMs = 0;
    bool pageGotAll = false;
    bool measured = false;
};

// The wall time the server sent the first line for the page; 0 when it sent none.
double FirstLineSent(const Vantorel::Testing::GameServerProcess& server) {
    for (const json& line : server.LogLines()) {
        if (line.contains("fields") && line["fields"].value("text", "") == kLine) return line.value("wall", 0.0);
    }
    return 0;
}

Run Play(int burstLines) {
    std::string items;
    for (int burst = 0; burst < kBursts; ++burst) {
        items += json{{"at", kFloodAt + burst * kBurstSpacing}, {"kind", "CharacterText"}, {"text", kLine},
                      {"repeat", burstLines}}.dump() + "\n";
    }
    const int lines = kBursts * burstLines;
    const fs::path script = Vantorel::Testing::GameServerProcess::WriteScript("flood-" + std::to_string(lines), items);
    Vantorel::Testing::GameServerProcess server({"--script", script.string()});
    Run run;
    if (!server.started()) return run;
    TestSupport::GameFolder game;
    fs::create_directories(game.PluginFolder() / "ui");
    std::ofstream(game.PluginFolder() / "ui" / "index.html") << "<!doctype html><script src=app.js></script>";
    std::ofstream(game.PluginFolder() / "ui" / "app.js")
        << "let n = 0;\n"
           "window.vantorel.on('bench:flood', () => { if (++n === " << lines << ") window.vantorel.log('got all'); });\n";
    const fs::path world = game.Path() / "world.jsonl";
    const std::string port = server.Address().substr(server.Address().rfind(':') + 1);
    TestSupport::ChildResult result =
        game.Run({"--fps", "60", "--frames", std::to_string((kFloodAt + 18) * 60), "--browser", "chromium",
                  "--dump-world", world.string()},
                 {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + port, "--vantorel-token=flood"});
    run.pageGotAll = result.output.find("[webui] js: got all") != std::string::npos;
    const double firstSent = FirstLineSent(server);
    const bool sessionLost = result.output.find("Fatal disconnect") != std::string::npos;
    if (result.exitCode != 0 || firstSent == 0 || sessionLost) return run;
    std::vector<double> walls;
    std::ifstream in(world);
    for (std::string text; std::getline(in, text);) {
        double wall = json::parse(text).value("wall", 0.0);
        if (wall >= firstSent - 1 && wall <= firstSent + kBursts * kBurstSpacing + 5) walls.push_back(wall);
    }
    for (size_t i = 1; i < walls.size(); ++i) {
        double ms = (walls[i] - walls[i - 1]) * 1000;
        run.longFrames += ms > 50;
        run.longestMs = std::max(run.longestMs, ms);
    }
    run.measured = walls.size() > 1;
    return run;
}

void BM_FloodOfPageLinesAgainstNone(benchmark::State& state) {
    if (!fs::exists("/usr/bin/chromium")) return state.SkipWithError("chromium is not installed");
    for (auto _ : state) {
        Run flood = Play(kBurstLines);
        Run quiet = Play(1);
        if (!flood.measured || !quiet.measured) return state.SkipWithError("a run lost its session or left no frames to measure");
        state.counters["long_frames"] = flood.longFrames;
        state.counters["long_frames_quiet"] = quiet.longFrames;
        state.counters["longest_ms"] = flood.longestMs;
        state.counters["longest_ms_quiet"] = quiet.longestMs;
        state.counters["page_got_all"] = flood.pageGotAll;
    }
}
BENCHMARK(BM_FloodOfPageLinesAgainstNone)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
