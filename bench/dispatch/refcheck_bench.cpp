// What the reference check costs every weak release of the game: the engine's release routine
// with the check's detour on it, against a plain stub of the same routine, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/wire/ratio_reporter.h"
#include "platform/engine/address_table.h"
#include "platform/engine/code_stub.h"
#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/ref_check.h"
#include "tests/support/in_process_loader.h"

namespace {

using namespace Engine;

// One weak reference taken and given back through `release`, as the game does all the time.
void ReleaseWeakReferences(benchmark::State& state, ReleaseWeakReferenceFn release) {
    Handle<GameObject> object = MakeHandle<GameObject>();
    RefCount* block = object->selfRef;
    for (auto _ : state) {
        AddWeak(block);
        WeakReference reference{object.Get(), block};
        release(&reference);
        benchmark::DoNotOptimize(reference);
    }
    state.SetItemsProcessed(state.iterations());
}

// Baseline: a stub of the same routine that carries no detour.
void BM_WeakReleasePlainStub(benchmark::State& state) {
    static auto* plain = reinterpret_cast<ReleaseWeakReferenceFn>(
        CreateStub(kReleaseWeakReferenceAddressId, reinterpret_cast<void*>(&ReleaseWeakReferenceBody)));
    ReleaseWeakReferences(state, plain);
}
BENCHMARK(BM_WeakReleasePlainStub);

void BM_WeakReleaseChecked(benchmark::State& state) {
    ReleaseWeakReferences(state,
                          reinterpret_cast<ReleaseWeakReferenceFn>(ResolveAddress(kReleaseWeakReferenceAddressId)));
}
BENCHMARK(BM_WeakReleaseChecked);

}  // namespace

int main(int argc, char** argv) {
    Vantorel::Log::SetSink([](Vantorel::Log::Level, std::string_view) {});
    TestSupport::UseInProcessLoader();
    if (!Vantorel::InstallRefCheck()) {
        std::fprintf(stderr, "refcheck_bench: the reference check did not attach\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    return Vantorel::Bench::RunWithRatios({}, {{"BM_WeakReleaseChecked", "BM_WeakReleasePlainStub", 5.0, "weak release"}});
}
