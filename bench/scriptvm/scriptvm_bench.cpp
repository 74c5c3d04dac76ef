// The script machine's hot path, a call by name from C++ into a small script method (two Int32
// arguments, a few statements, an Int32 result), beside the same call into a C++ stand-in
// defined under a script name; and the time to load the declaration files with a small scripts
// folder. The target is under 2 microseconds a call.
#include <benchmark/benchmark.h>

#include "bench/wire/ratio_reporter.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/script_api/script_api.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_functions.h"
#include "platform/scriptvm/machine.h"

namespace {

const char* kBenchScript = R"~(module Bench

public class Combiner extends IScriptable {
  let calls: Int32;
  public func Combine(a: Int32, b: Int32) -> Int32 {
    this.calls += 1;
    let sum = a * 3 + b;
    if sum > 100 { sum -= 100; }
    return sum;
  }
}

public func MakeCombiner() -> ref<Combiner> { return new Combiner(); }
)~";

// The load fixture: a network system's scripts and a timer system, as a small bundle has them.
const char* kFixture[] = {
    R"~(module Vantorel.World
public class VantorelTimerSystem extends ScriptableSystem {
  let count: Int32;
  private func OnAttach() {
    let tick = new VantorelTimerTick();
    tick.system = this;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(tick, 0.5, false);
  }
}
public class VantorelTimerTick extends DelayCallback {
  let system: wref<VantorelTimerSystem>;
  public func Call() { this.system.count += 1; LogChannel(n"Timer", s"tick \(this.system.count)"); }
}
)~",
    R"~(module Vantorel.Text
public func Fields(line: String) -> array<String> { return StrSplit(line, "|"); }
public func Kind(line: String) -> String {
  let fields = Fields(line);
  if ArraySize(fields) == 0 { return ""; }
  return StrUpper(fields[0]);
}
public func Join(items: array<String>, separator: String) -> String {
  let out = "";
  let i = 0;
  for item in items {
    if i > 0 { out += separator; }
    out += item;
    i += 1;
  }
  return out;
}
)~",
};

std::vector<ScriptVM::SourceFile> Declarations() {
    std::vector<ScriptVM::SourceFile> files;
    for (const auto& file : Engine::ScriptApi::Files()) files.push_back({"script_api/" + std::string(file.name), std::string(file.text), true});
    return files;
}

ScriptVM::Machine& BenchMachine() {
    static ScriptVM::Machine* machine = [] {
        Engine::RegisterGameClasses();
        ScriptVM::MachineOptions options;
        options.declarations = Declarations();
        auto* made = new ScriptVM::Machine(std::move(options));
        made->Load({{"r6/scripts/bench.reds", kBenchScript, false}});
        return made;
    }();
    return *machine;
}

Engine::Handle<Engine::IScriptable> Combiner() {
    BenchMachine();
    Engine::Handle<Engine::IScriptable> object;
    Engine::ScriptArgument out = Engine::Arg(object);
    Engine::CallGlobal(&Engine::ExecuteFunction, Engine::CName("Bench.MakeCombiner"), &out, {});
    return object;
}

void CallCombine(benchmark::State& state, Engine::IScriptable* object) {
    int32_t a = 20, b = 7, result = 0;
    Engine::ScriptArgument arguments[] = {Engine::Arg(a), Engine::Arg(b)};
    Engine::ScriptArgument out = Engine::Arg(result);
    const Engine::CName name("Combine");
    for (auto _ : state) {
        if (!Engine::CallMethod(&Engine::ExecuteFunction, object, name, &out, arguments)) state.SkipWithError("the call failed");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CallScriptMethodByName(benchmark::State& state) {
    Engine::Handle<Engine::IScriptable> combiner = Combiner();
    CallCombine(state, combiner.Get());
}

void BM_CallStandInByName(benchmark::State& state) {
    BenchMachine();
    Engine::Class* type = Engine::DefineScriptClass("BenchStandIn");
    Engine::DefineScriptMethod(type, "Combine", {{"Int32", "Int32"}, "Int32"}, [](Engine::IScriptable*, void* const* args, void* result) {
        int32_t sum = *static_cast<int32_t*>(args[0]) * 3 + *static_cast<int32_t*>(args[1]);
        if (sum > 100) sum -= 100;
        *static_cast<int32_t*>(result) = sum;
    });
    Engine::Handle<Engine::IScriptable> object(type->CreateInstance());
    CallCombine(state, object.Get());
}

void BM_LoadFixture(benchmark::State& state) {
    Engine::RegisterGameClasses();
    std::vector<ScriptVM::SourceFile> declarations = Declarations();
    for (auto _ : state) {
        ScriptVM::MachineOptions options;
        options.declarations = declarations;
        ScriptVM::Machine machine(std::move(options));
        std::vector<ScriptVM::SourceFile> files;
        for (size_t i = 0; i < std::size(kFixture); ++i) files.push_back({"r6/scripts/f" + std::to_string(i) + ".reds", kFixture[i], false});
        ScriptVM::LoadReport report = machine.Load(std::move(files));
        if (report.leftOut != 0) state.SkipWithError("the fixture did not load");
    }
}

BENCHMARK(BM_CallScriptMethodByName);
BENCHMARK(BM_CallStandInByName);
BENCHMARK(BM_LoadFixture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A machine lives once per process: the load benchmark makes its own while the call ones
    // share the static one, so run the loads last.
    return Vantorel::Bench::RunWithRatios({{"BM_CallScriptMethodByName", "BM_CallStandInByName", 500'000, "calls"}});
}
