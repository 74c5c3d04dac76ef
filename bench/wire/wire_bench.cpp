// Hot paths of the wire format, the game-thread queue and the options.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "bench/wire/ratio_reporter.h"
#include "platform/win/paths.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/wire/byte_writer.h"
#include "plugin/core/wire/transform_batch.h"

namespace {

using namespace Vantorel;

// The largest batch the server sends: 40 entries, each with an aim block, every fourth a
// vehicle, and a velocity trailer for every player.
std::vector<uint8_t> FullBatch() {
    // The counts written ahead must agree with what follows: 40 entries here, 30 records in the
    // trailer. In bytes that is 5 of header, 40 × 29 for the common part, 10 × 25 more for
    // vehicles and 2 + 30 × 7 for the trailer, 1627 in all.
    Wire::ByteWriter w;
    w.PutU32(123456);
    w.PutU8(40);
    for (uint32_t i = 0; i < 40; ++i) {
        bool vehicle = i % 4 == 0;
        w.PutU32(1000 + i);
        w.PutU32(123400 + i);
        // Runs from -1500 to -57, written as the two's complement bits.
        w.PutU32(static_cast<uint32_t>(-1500 + 37 * static_cast<int>(i)));
        w.PutU32(2500 + 11 * i);
        w.PutU32(300);
        w.PutU16(static_cast<uint16_t>(1000 * i));
        w.PutU16(50);
        w.PutU8(vehicle ? 0x07 : 0xde);
        w.PutU16(static_cast<uint16_t>(-500));
        w.PutU16(12345);
        // Entries 0, 4, and so on to 36 go on to 25 more bytes; the others end here.
        if (!vehicle) continue;
        for (int k = 0; k < 10; ++k) w.PutU16(static_cast<uint16_t>(100 * k));
        w.PutU8(0x10);
        w.PutU8(0x7f);
        w.PutU8(0x40);
        w.PutU16(3000);
    }
    w.PutU8('V');
    w.PutU8(30);
    // The 40 entries less the 10 vehicles leave 30 records, the count just written. Each record
    // starts with the index of its entry.
    for (uint8_t i = 0; i < 40; ++i) {
        if (i % 4 == 0) continue;
        w.PutU8(i);
        w.PutU16(100);
        w.PutU16(static_cast<uint16_t>(-200));
        w.PutU16(5);
    }
    return w.Take();
}

void BM_DecodeFullBatch(benchmark::State& state) {
    std::vector<uint8_t> payload = FullBatch();
    Wire::TransformBatch batch;
    for (auto _ : state) {
        // One batch object takes every decode, so constructing it stays out of the measure.
        bool ok = Wire::DecodeTransformBatch(payload, batch);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(batch);
    }
    // Checked once, after the loop: the last decode stands for the others, since they all read the
    // same payload.
    if (batch.count != 40) state.SkipWithError("the batch did not decode whole");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeFullBatch);

// Baseline: copying the same bytes once.
void BM_CopyBatchBytes(benchmark::State& state) {
    std::vector<uint8_t> payload = FullBatch();
    std::vector<uint8_t> copy(payload.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), payload.data(), payload.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy as a
        // dead store.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyBatchBytes);

void BM_PostAndDrain(benchmark::State& state) {
    GameThreadQueue queue;
    int64_t ran = 0;
    for (auto _ : state) {
        // Posts as many closures as the drain below is allowed to run, so that no backlog builds
        // up from one iteration to the next.
        for (size_t i = 0; i < GameThreadQueue::kDrainLimit; ++i) queue.Post([&ran] { ++ran; });
        queue.Drain(GameThreadQueue::kDrainLimit);
    }
    benchmark::DoNotOptimize(ran);
    // One item is one closure, not one round of filling and draining; the deque baseline counts
    // the same way, which makes the two rates comparable.
    state.SetItemsProcessed(state.iterations() * GameThreadQueue::kDrainLimit);
}
BENCHMARK(BM_PostAndDrain);

// Baseline: a plain deque of std::function, no lock, no bound.
void BM_PlainDequeOfFunctions(benchmark::State& state) {
    std::deque<std::function<void()>> tasks;
    int64_t ran = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < GameThreadQueue::kDrainLimit; ++i) tasks.emplace_back([&ran] { ++ran; });
        while (!tasks.empty()) {
            // Run before the pop, since popping destroys the closure.
            tasks.front()();
            tasks.pop_front();
        }
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * GameThreadQueue::kDrainLimit);
}
BENCHMARK(BM_PlainDequeOfFunctions);

// An options store loaded from a file of 120 keys in a temporary folder.
class LoadedOptions {
public:
    LoadedOptions() {
        // The process id keeps two benchmark processes running at once from sharing, and deleting,
        // one folder.
        folder_ = std::filesystem::temp_directory_path() / ("vantorel-bench-options-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream file(folder_ / "vantorel.ini");
        for (int i = 0; i < 110; ++i) file << "knob_" << i << "=" << i << ".5\n";
        file << "anim_layer_blend=0.25\n";
        // Closing flushes the buffered text, so the load on the next line finds the whole file.
        file.close();
        store.LoadFromFolder(Win::ToWindowsPath(folder_) + "\\");
    }
    ~LoadedOptions() { std::filesystem::remove_all(folder_); }
    OptionStore store;

private:
    std::filesystem::path folder_;
};

void BM_GetOptionPresentKey(benchmark::State& state) {
    LoadedOptions options;
    double sum = 0;
    for (auto _ : state) sum += options.store.Get("anim_layer_blend", 1);
    benchmark::DoNotOptimize(sum);
    if (sum == 0) state.SkipWithError("the key was not found");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetOptionPresentKey);

// Baseline: the same lookup in a plain map, without the lock.
void BM_PlainMapLookup(benchmark::State& state) {
    // The transparent std::less<> lets find take a string_view; otherwise each lookup would have
    // to build a std::string, and the baseline would measure that too.
    std::map<std::string, double, std::less<>> map;
    for (int i = 0; i < 110; ++i) map["knob_" + std::to_string(i)] = i;
    map["anim_layer_blend"] = 0.25;
    double sum = 0;
    for (auto _ : state) sum += map.find(std::string_view("anim_layer_blend"))->second;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainMapLookup);

}  // namespace

int main(int argc, char** argv) {
    // An empty sink, set before the benchmarks run, so that log lines do not land among the
    // results.
    Vantorel::Log::SetSink([](Vantorel::Log::Level, std::string_view) {});
    benchmark::Initialize(&argc, argv);
    // These names must match the registered functions to the letter, as rates are looked up by
    // name; after a rename the check's line would vanish without an error. The targets allow 1000
    // ns per batch, 200 ns per closure and 100 ns per lookup.
    return Vantorel::Bench::RunWithRatios({
        {"BM_DecodeFullBatch", "BM_CopyBatchBytes", 1e6, "batches"},
        {"BM_PostAndDrain", "BM_PlainDequeOfFunctions", 5e6, "closures"},
        {"BM_GetOptionPresentKey", "BM_PlainMapLookup", 1e7, "lookups"},
    });
}
