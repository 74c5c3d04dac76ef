// Placing the game-side bundle (journal and digests included) against `cp -r` plus `sha1sum`
// of the same files, measured in the same run: the placement should take at most 1.3 times as
// long. The removal is reported beside it.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "launcher/game/installer_bundle.h"
#include "launcher/game/projection.h"
#include "launcher/game/removal.h"
#include "launcher/testing/sandbox.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Sandbox;

// The embedded bundle unpacked below `folder`, without its root folder; false when it cannot
// be read.
bool unpack_bundle(const fs::path& folder) {
    installer::BundleArchive archive = installer::open_bundle();
    if (!archive) {
        return false;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        zip_stat_t info;
        zip_stat_index(archive.get(), zip_uint64_t(i), 0, &info);
        std::string name = info.name;
        std::string bytes(info.size, '\0');
        zip_file_t* entry = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (entry == nullptr || zip_fread(entry, bytes.data(), info.size) != zip_int64_t(info.size)) {
            return false;
        }
        zip_fclose(entry);
        Sandbox::write(folder / name.substr(name.find('/') + 1), bytes);
    }
    return true;
}

// One machine with the unpacked bundle and a game folder that holds only the game.
class Place {
public:
    Place() {
        unpacked = unpack_bundle(sandbox.at("bundle"));
        Sandbox::write(sandbox.at("game/bin/x64/Cyberpunk2077.exe"), std::string(1 << 20, 'g'));
    }
    std::string source() const { return sandbox.root_text() + "\\bundle"; }
    std::string game() const { return sandbox.root_text() + "\\game"; }
    std::string saves() const { return sandbox.root_text() + "\\saves"; }
    std::string journal() const { return sandbox.root_text() + "\\data\\installed-bench.json"; }

    bool place() const { return projection::project_bundle(source(), game(), journal(), saves()).ok; }
    bool remove() const {
        return projection::unproject_bundle(journal(), game(), source(), saves(), [](std::string_view) {}).clean;
    }

    Sandbox sandbox;
    bool unpacked = false;
};

void PlaceBundle(benchmark::State& state) {
    Place p;
    if (!p.unpacked) {
        state.SkipWithError("the embedded bundle could not be unpacked");
        return;
    }
    for (auto _ : state) {
        if (!p.place()) {
            state.SkipWithError("placement failed");
            return;
        }
        state.PauseTiming();
        bool removed = p.remove();
        state.ResumeTiming();
        if (!removed) {
            state.SkipWithError("removal failed");
            return;
        }
    }
}
BENCHMARK(PlaceBundle)->Unit(benchmark::kMillisecond)->UseRealTime();

void RemoveBundle(benchmark::State& state) {
    Place p;
    if (!p.unpacked) {
        state.SkipWithError("the embedded bundle could not be unpacked");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bool placed = p.place();
        state.ResumeTiming();
        if (!placed || !p.remove()) {
            state.SkipWithError("placement or removal failed");
            return;
        }
    }
}
BENCHMARK(RemoveBundle)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the system's copy of the same tree into a fresh folder and a digest of every
// copied file.
void CopyAndHashWithSystemTools(benchmark::State& state) {
    Place p;
    if (!p.unpacked) {
        state.SkipWithError("the embedded bundle could not be unpacked");
        return;
    }
    const std::string from = p.sandbox.at("bundle").string();
    const std::string to = p.sandbox.at("copy").string();
    const std::string command = "cp -r '" + from + "' '" + to + "' && find '" + to +
                                "' -type f -exec sha1sum {} + > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cp or sha1sum failed");
            return;
        }
        state.PauseTiming();
        fs::remove_all(to);
        state.ResumeTiming();
    }
}
BENCHMARK(CopyAndHashWithSystemTools)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
