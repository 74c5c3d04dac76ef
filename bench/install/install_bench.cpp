// Installing the launcher (the program copied, the embedded bundle unpacked, shortcuts,
// registration and settings) against a plain libzip extraction of the same archive plus one
// copy of the program, measured in the same run: the install should take at most 1.5 times as
// long. Both write to the same memory-backed folder where there is one, so that the comparison
// is of the work done and not of the disk's flushes.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "launcher/app/folders.h"
#include "launcher/game/game_folder_fixture.h"
#include "launcher/game/install_launcher.h"
#include "launcher/testing/sandbox.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Sandbox;

struct Machine {
    testing_support::MemoryBackedTemporaryFolder memory_backed;
    Sandbox sandbox;
};

// The baseline: every entry extracted with libzip, then the program copied, into a fresh folder.
bool extract_and_copy(const fs::path& folder, const std::string& program) {
    installer::BundleArchive archive = installer::open_bundle();
    if (!archive) return false;
    std::vector<char> block(256 * 1024);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        zip_stat_t info;
        zip_stat_index(archive.get(), zip_uint64_t(i), 0, &info);
        std::string name = info.name;
        fs::path target = folder / "resources/mod" / name;
        if (name.ends_with("/")) {
            fs::create_directories(target);
            continue;
        }
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        zip_file_t* entry = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (entry == nullptr) return false;
        for (zip_int64_t got; (got = zip_fread(entry, block.data(), block.size())) > 0;) out.write(block.data(), got);
        zip_fclose(entry);
    }
    std::error_code error;
    fs::copy_file(program, folder / "Vantorel Vovezazid ER.exe", fs::copy_options::overwrite_existing, error);
    return !error;
}

void ExtractAndCopy(benchmark::State& state) {
    Machine machine;
    fs::path folder = machine.sandbox.at("plain");
    std::string program = fs::read_symlink("/proc/self/exe").string();
    for (auto _ : state) {
        if (!extract_and_copy(folder, program)) {
            state.SkipWithError("the embedded bundle could not be extracted");
            return;
        }
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
}
BENCHMARK(ExtractAndCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// A first install into an empty folder: the same work as the baseline plus what makes it an
// install (staging, flushes, shortcuts, registration, settings).
void InstallLauncher(benchmark::State& state) {
    Machine machine;
    std::string folder = machine.sandbox.root_text() + "\\Programs";
    util::Json options{{"dir", folder}};
    for (auto _ : state) {
        installer::InstallOutcome outcome = installer::install_launcher(options, nullptr);
        if (std::holds_alternative<installer::InstallError>(outcome)) {
            state.SkipWithError(std::get<installer::InstallError>(outcome).message.c_str());
            return;
        }
        state.PauseTiming();
        fs::remove_all(machine.sandbox.at("Programs"));
        state.ResumeTiming();
    }
}
BENCHMARK(InstallLauncher)->Unit(benchmark::kMillisecond)->UseRealTime();

// An install over the one before it, as an update does: it also asks PowerShell for running
// copies and removes the old bundle, which the baseline does not.
void InstallLauncherOverThePrevious(benchmark::State& state) {
    Machine machine;
    util::Json options{{"dir", machine.sandbox.root_text() + "\\Programs"}};
    for (auto _ : state) {
        installer::InstallOutcome outcome = installer::install_launcher(options, nullptr);
        if (std::holds_alternative<installer::InstallError>(outcome)) {
            state.SkipWithError(std::get<installer::InstallError>(outcome).message.c_str());
            return;
        }
    }
}
BENCHMARK(InstallLauncherOverThePrevious)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the runs as usual and keeps their times for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The target holds for the first install; the ratio of an install over the previous one is
    // shown beside it.
    void print_ratio() const {
        print_ratio_of("InstallLauncher/real_time", true);
        print_ratio_of("InstallLauncherOverThePrevious/real_time", false);
    }

private:
    void print_ratio_of(const std::string& install_run, bool targeted) const {
        auto install = seconds_.find(install_run);
        auto plain = seconds_.find("ExtractAndCopy/real_time");
        if (install == seconds_.end() || plain == seconds_.end() || plain->second <= 0) return;
        double ratio = install->second / plain->second;
        std::printf("%s / (extraction + copy) = %.2f%s\n", install_run.c_str(), ratio,
                    !targeted ? "" : ratio <= 1.5 ? " (target at most 1.50)" : " (target at most 1.50)  OVER TARGET");
    }

    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio();
    benchmark::Shutdown();
    return 0;
}
