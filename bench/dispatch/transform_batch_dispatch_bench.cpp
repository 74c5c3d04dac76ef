// What a full transform batch costs the receive loop: a 40-entry batch for 64 known remotes,
// read, stamped and handed entry by entry to the remote world sync (here a recorder).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/handle.h"
#include "plugin/core/dispatch/dispatch_targets.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/core/wire/byte_writer.h"

namespace {

using namespace Vantorel;

// Stands in for the remote world sync: it keeps the batch stamp and the entries it is handed and
// ignores every other call, so the timing covers reading and handing over rather than applying.
class EntryRecorder final : public DispatchTargets {
public:
    void TeleportRemotePuppet(NetworkGameSystem&, Engine::IScriptable*, Engine::Vector4, float) override {}
    void ForgetRemoteCopy(NetworkGameSystem&, uint64_t) override {}
    void RemoveRemoteEntity(NetworkGameSystem&, uint64_t) override {}
    void UpdateBatchTimeBase(NetworkGameSystem&, uint32_t serverTime) override { stamps.push_back(serverTime); }
    void ApplyTransformEntry(NetworkGameSystem&, const Wire::TransformEntry& entry) override { entries.push_back(entry); }
    void HandleTraversalLine(NetworkGameSystem&, std::string_view) override {}
    bool VPuppetsEnabled() override { return true; }
    void ReceiveVoice(uint64_t, uint8_t, uint8_t, std::span<const uint8_t>) override {}
    void ReceivePackageData(std::span<const uint8_t>) override {}
    void ReceiveScriptEvent(std::span<const uint8_t>) override {}
    void EmitPageEvent(const std::string&, const std::string&) override {}
    void RequestScreenshot(const std::string&) override {}
    void StartScreenshotSeries(float, const std::string&) override {}

    std::vector<uint32_t> stamps;
    std::vector<Wire::TransformEntry> entries;
};

// Must stay at least kEntries: the batch uses net ids 0 to 39, and registering 0 to 63 makes each
// of them known.
constexpr uint32_t kRemotes = 64;
// Written as a single byte in the batch header, so it cannot pass 255.
constexpr uint32_t kEntries = 40;

// Every fourth entry a car with its vehicle block, every other one aiming, players with a
// velocity in the trailer: the batch the server sends in a busy street.
std::vector<uint8_t> BusyBatch() {
    Wire::ByteWriter w;
    w.PutU8(0);
    w.PutU16(static_cast<uint16_t>(Wire::ClientBoundKind::EntityTransformBatch));
    w.PutU8(0);
    w.PutU32(123456);
    w.PutU8(kEntries);
    for (uint32_t i = 0; i < kEntries; ++i) {
        bool car = i % 4 == 0;
        bool aim = i % 2 == 1;
        // Net id first, then 1000 plus it, the same value the benchmark registers under that id in
        // byNetId and entityByNetId.
        w.PutU32(i);
        w.PutU32(1000 + i);
        for (int axis = 0; axis < 3; ++axis) w.PutU32(static_cast<uint32_t>(100 * i + static_cast<uint32_t>(axis)));
        // Stays within 16 bits up to entry 65; the last one here, 39, gives 39000.
        w.PutU16(static_cast<uint16_t>(i * 1000));
        w.PutU16(50);
        // The flags decide which optional blocks follow, so they must agree with the two
        // conditions below. Entry 0 gets 0x01 and the 25-byte block, entry 1 gets 0xCC and the aim
        // pair, entry 2 gets 0xC8 and neither. No entry carries both, since cars are even and
        // aiming ones odd.
        w.PutU8(static_cast<uint8_t>((car ? 0x01 : 0xC8) | (aim ? 0x04 : 0)));
        if (aim) {
            w.PutU16(100);
            w.PutU16(2000);
        }
        if (car) {
            for (int k = 0; k < 25; ++k) w.PutU8(static_cast<uint8_t>(k));
        }
    }
    w.PutU8('V');
    // Has to equal the number of passes of the loop below: the odd entries 1 to 39, which are 20.
    w.PutU8(kEntries / 2);
    for (uint32_t i = 1; i < kEntries; i += 2) {
        // The entry's position in the batch, which here is also its net id.
        w.PutU8(static_cast<uint8_t>(i));
        for (int axis = 0; axis < 3; ++axis) w.PutU16(150);
    }
    return w.Take();
}

void BM_DispatchTransformBatch(benchmark::State& state) {
    Log::SetSink([](Log::Level, std::string_view) {});
    Engine::Handle<NetworkGameSystem> system = Engine::MakeHandle<NetworkGameSystem>();
    for (uint32_t id = 0; id < kRemotes; ++id) {
        system->registry.known[id] = {};
        system->registry.byNetId[id] = {1000 + id};
        system->registry.entityByNetId[id] = {1000 + id};
    }
    EntryRecorder recorder;
    recorder.entries.reserve(kEntries);
    system->UseDispatchTargets(recorder);
    std::vector<uint8_t> batch = BusyBatch();
    for (auto _ : state) {
        // Clearing keeps the capacity, so later passes don't pay for allocation, and the final
        // size check counts the last batch alone.
        recorder.stamps.clear();
        recorder.entries.clear();
        system->Dispatch(batch);
        benchmark::DoNotOptimize(recorder.entries.data());
    }
    if (recorder.entries.size() != kEntries) state.SkipWithError("the batch did not apply every entry");
    // Counts entries, not batches, so the reported rate is entries per second.
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DispatchTransformBatch);

}  // namespace

BENCHMARK_MAIN();
