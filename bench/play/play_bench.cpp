// The Play road measured:
// - finding the game past the player's own path, two GOG ids and Steam's first seven libraries,
//   in the eighth by its install folder's name (target: under 50 ms);
// - the road's own work for one session against copying the unpacked bundle and hashing the
//   copies (`cp -r` and `sha1sum`), same run: the preparation with a ready runtime stash up to the
//   start (the loading-screen archive from a 256 KiB video included), one watch poll and the
//   clean-up (target: at most 1.5 times as long);
// - one check whether the game runs, as the watcher polls it, and the page's poll, which finds the
//   game first.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "launcher/app/config.h"
#include "launcher/game/auth.h"
#include "launcher/game/cleanup.h"
#include "launcher/game/game_commands.h"
#include "launcher/game/game_process.h"
#include "launcher/game/game_search.h"
#include "launcher/game/launch.h"
#include "launcher/game/loading_archive.h"
#include "launcher/game/watch.h"
#include "launcher/testing/bundle_archive.h"
#include "launcher/testing/driven_clock.h"
#include "launcher/testing/play_fixture.h"
#include "launcher/testing/rdar_fixture.h"
#include "launcher/testing/watch_end.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PlayFixture;

void FindGameInTheEighthLibrary(benchmark::State& state) {
    PlayFixture play;
    play.pick_game("no game here");
    std::vector<std::string> libraries;
    for (int i = 1; i <= 8; ++i) libraries.push_back("lib" + std::to_string(i));
    play.install_steam(libraries);
    const std::string game = play.install_game("lib8", false);
    const config::Project project = config::project(std::string("cyber"));
    const std::string expected = play.windows(game + "/bin/x64/Cyberpunk2077.exe");
    for (auto _ : state) {
        game::GameInstall found = game::find_game(project);
        if (found.value("exe", util::Json()) != expected) {
            state.SkipWithError(("not found in the eighth library: " + found.dump()).c_str());
            return;
        }
    }
}
BENCHMARK(FindGameInTheEighthLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// The player's game with the build's own bundle beside the launcher, a ready runtime stash, the
// game's video archive with a 256 KiB clip, and a login.
struct PlayedGame {
    PlayFixture play;
    testing_support::DrivenClock clock;  // the watches the launches start wait on it
    bool ready = false;

    PlayedGame() {
        play.use_players_game();
        fs::remove_all(play.host("mods/cyber"));
        ready = testing_support::unpack_bundle_root(VANTOREL_BUNDLE_ZIP, "cyber", play.host("mods/cyber"));
        play.folder.put_game("archive/pc/content/" + std::string(loading_archive::kSourceArchiveName),
                             testing_support::video_archive(testing_support::placeholder_video(256 * 1024)));
        auth::store_login(util::Json{{"token", "bench-token"}, {"steamid", "7"}, {"name", "P"}, {"avatar", ""}});
        setenv("VANTOREL_NO_SPAWN", "1", 1);
    }
    ~PlayedGame() { unsetenv("VANTOREL_NO_SPAWN"); }
};

void CopyAndHashTheBundle(benchmark::State& state) {
    PlayedGame game;
    const std::string source = game.play.host("mods/cyber").string();
    const std::string copy = game.play.host("copy").string();
    const std::string command = "cp -r '" + source + "' '" + copy + "' && find '" + copy +
                                "' -type f -exec sha1sum {} + > /dev/null";
    for (auto _ : state) {
        if (!game.ready || std::system(command.c_str()) != 0) {
            state.SkipWithError("the bundle could not be copied");
            return;
        }
        state.PauseTiming();
        fs::remove_all(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(CopyAndHashTheBundle)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlayRoadOwnWork(benchmark::State& state) {
    PlayedGame game;
    const config::Project project = config::project(std::string("cyber"));
    const std::string folder = game.play.game_windows();
    const std::vector<std::string> names = game::watched_exe_names(folder + "\\bin\\x64\\Cyberpunk2077.exe");
    for (auto _ : state) {
        game::LaunchResult launched = game::launch_project(std::string("cyber"));
        if (!game.ready || launched.value("ok", false) != true) {
            state.SkipWithError(("the launch failed: " + launched.dump()).c_str());
            return;
        }
        if (game::any_running(names)) {
            state.SkipWithError("a game runs");
            return;
        }
        // The watcher has seen no game and hands the folder to the clean-up.
        state.PauseTiming();
        game::cancel_watch();
        testing_support::finish_watch_work();
        state.ResumeTiming();
        if (!game::restore_game_folder(project, folder)) {
            state.SkipWithError("the clean-up failed");
            return;
        }
    }
}
BENCHMARK(PlayRoadOwnWork)->Unit(benchmark::kMillisecond)->UseRealTime();

void IsTheGameRunning(benchmark::State& state) {
    PlayFixture play;
    const std::vector<std::string> names = game::watched_exe_names("C:\\Games\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe");
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::any_running(names));
    }
}
BENCHMARK(IsTheGameRunning)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The page's poll for a Steam game that does not run.
void PollWhetherTheGameRuns(benchmark::State& state) {
    PlayFixture play;
    play.install_steam();
    play.install_game("steam");
    for (auto _ : state) {
        if (game::game_running(std::string("cyber"))) {
            state.SkipWithError("a game runs");
            return;
        }
    }
}
BENCHMARK(PollWhetherTheGameRuns)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Prints the runs as usual, then each target beside its figure.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark, not whichever repetition came last.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                seconds_[name] = run.GetAdjustedRealTime();
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians_.contains(name)) {
                seconds_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void print_targets() const {
        auto find = seconds_.find("FindGameInTheEighthLibrary/real_time");
        if (find != seconds_.end()) {
            std::printf("find_game: %.2f ms (target under 50 ms)%s\n", find->second, find->second < 50 ? "" : "  OVER TARGET");
        }
        auto road = seconds_.find("PlayRoadOwnWork/real_time");
        auto plain = seconds_.find("CopyAndHashTheBundle/real_time");
        if (road != seconds_.end() && plain != seconds_.end() && plain->second > 0) {
            const double ratio = road->second / plain->second;
            std::printf("Play road / (cp -r + sha1sum) = %.2f (target at most 1.50)%s\n", ratio,
                        ratio <= 1.5 ? "" : "  OVER TARGET");
        }
    }

private:
    std::map<std::string, double> seconds_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_targets();
    benchmark::Shutdown();
    return 0;
}
