// The avatar assembler in numbers.
//
// 1. OnAssemble for an entity whose appearance has no plan, as for most entities the game
//    builds: one locked lookup. Target: under 1 microsecond per event, on one thread and with 8
//    threads at once.
// 2. The whole assembly of a 64-part plan into a fresh template and appearance, printed beside it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/session/logged_in_session.h"
#include "platform/engine/appearance.h"
#include "platform/engine/name_pool.h"
#include "platform/net/memory_sockets.h"
#include "plugin/sync/avatars/assembler.h"

namespace {

using namespace Vantorel;
using Handle = Engine::Handle<Engine::IScriptable>;

void Session() {
    static Net::MemorySockets sockets;
    static GameHost::GameScripts scripts;
    static bool ready = (Bench::LoggedInSession(sockets, scripts), true);
    (void)ready;
}

AvatarAssembler& Assembler() {
    static Handle instance = AvatarAssembler::Instance();
    return *static_cast<AvatarAssembler*>(instance.Get());
}

// An "Entity/Extract" event of a build with the avatar template and the appearance.
Handle ExtractEvent(const std::string& appearance) {
    auto builder = Engine::MakeHandle<Engine::EntityBuilder>();
    builder->appearanceName = Engine::NamePool::Add(appearance);
    auto templateObject = Engine::MakeHandle<Engine::EntityTemplate>();
    templateObject->Add(Engine::CreateComponent("entAnimatedComponent", "root"));
    templateObject->Add(Engine::CreateComponent("entSkinnedMeshComponent", "body_mesh"));
    templateObject->Add(Engine::CreateComponent("entVisualControllerComponent", "visual_controller"));
    builder->templateObject = templateObject;
    builder->appearance = Engine::MakeHandle<Engine::AppearanceDefinition>();
    auto event = Engine::MakeHandle<Engine::EntityLifecycleEvent>();
    event->eventName = Engine::NamePool::Add("Entity/Extract");
    event->builder = builder;
    return event;
}

std::string SixtyFourParts() {
    std::string plan = "a:hair:7:8:root:Head";
    for (int i = 1; i < 64; ++i) {
        char kind = "sgm"[i % 3];
        plan += "," + std::string(1, kind) + ":part" + std::to_string(i) + ":" + std::to_string(1000 + i) + ":app:hair:3:" +
                std::to_string(2000 + i);
    }
    return plan;
}

void BM_OnAssembleWithoutPlan(benchmark::State& state) {
    Session();
    Handle event = ExtractEvent("crowd_" + std::to_string(state.thread_index()));
    AvatarAssembler& assembler = Assembler();
    for (auto _ : state) assembler.OnAssemble(event);
    state.counters["target_ns"] = 1000;
}
BENCHMARK(BM_OnAssembleWithoutPlan)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kNanosecond);

void BM_AssembleSixtyFourParts(benchmark::State& state) {
    Session();
    AvatarAssembler::SetPlan(Engine::NamePool::Add("bench_slot"), SixtyFourParts());
    AvatarAssembler& assembler = Assembler();
    for (auto _ : state) {
        state.PauseTiming();
        Handle event = ExtractEvent("bench_slot");
        state.ResumeTiming();
        assembler.OnAssemble(event);
    }
    state.counters["parts_added"] = AvatarAssembler::Assembled(Engine::NamePool::Add("bench_slot"));
}
BENCHMARK(BM_AssembleSixtyFourParts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
