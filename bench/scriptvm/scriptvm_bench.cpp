// The script machine's hot path, a call by name from C++ into a small script method (two Int32
// arguments, a few statements, an Int32 result), beside the same call into a C++ stand-in
// defined under a script name (target: under 2 microseconds a call); the interpreter's own speed
// beside stock Lua 5.4 running the same loops: a million script calls with an integer addition
// each (at most 1.5 times Lua's time), and a String built from 10,000 pieces beside Lua's
// table.concat (at most Lua's time); and the time to load the declaration files with a small
// scripts folder.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/wire/ratio_reporter.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/script_api/script_api.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_functions.h"
#include "platform/scriptvm/machine.h"

namespace {

// Every allocation of the process, counted: the interpreter's calls should make none.
std::atomic<uint64_t> allocations{0};

}  // namespace

// The replacement pair is malloc and free, which the compiler sees through and takes for a
// mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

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

public func Next(x: Int32) -> Int32 { return x + 1; }
public func CountCalls(n: Int32) -> Int32 {
  let total = 0;
  let i = 0;
  while i < n {
    total = Next(total);
    i += 1;
  }
  return total;
}

public func BuildText(n: Int32) -> String {
  let text = "";
  let i = 0;
  while i < n {
    text += "piece";
    i += 1;
  }
  return text;
}
)~";

// The same loops in Lua, as a Lua programmer writes them.
const char* kLuaLoops = R"~(
local function next_value(x) return x + 1 end
function count_calls(n)
  local total = 0
  local i = 0
  while i < n do
    total = next_value(total)
    i = i + 1
  end
  return total
end
function build_text(n)
  local parts = {}
  local i = 0
  while i < n do
    i = i + 1
    parts[i] = "piece"
  end
  return table.concat(parts)
end
)~";

constexpr int32_t kLoopCalls = 1'000'000;
constexpr int32_t kTextPieces = 10'000;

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

// Calls a global script function of one Int32 argument by name; its result is `Result`. The
// counter "allocs" is the allocations per item of the loop.
template <class Result>
void RunScriptLoop(benchmark::State& state, const char* function, int32_t count, Result expected) {
    BenchMachine();
    Result result{};
    Engine::ScriptArgument arguments[] = {Engine::Arg(count)};
    Engine::ScriptArgument out = Engine::Arg(result);
    uint64_t before = allocations.load();
    for (auto _ : state) {
        if (!Engine::CallGlobal(&Engine::ExecuteFunction, Engine::CName(function), &out, arguments)) state.SkipWithError("the call failed");
    }
    uint64_t made = allocations.load() - before;
    if (result != expected) state.SkipWithError("the loop gave another result");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["allocs"] = static_cast<double>(made) / static_cast<double>(state.iterations() * count);
}

// Runs a global Lua function of one integer argument in a state of stock Lua 5.4.
void RunLuaLoop(benchmark::State& state, const char* function, int32_t count) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kLuaLoops) != LUA_OK) state.SkipWithError("the Lua loops did not load");
    for (auto _ : state) {
        lua_getglobal(L, function);
        lua_pushinteger(L, count);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) state.SkipWithError("the Lua loop failed");
        lua_pop(L, 1);
    }
    lua_close(L);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ScriptCallLoop(benchmark::State& state) { RunScriptLoop(state, "Bench.CountCalls", kLoopCalls, kLoopCalls); }
void BM_LuaCallLoop(benchmark::State& state) { RunLuaLoop(state, "count_calls", kLoopCalls); }

void BM_ScriptTextPieces(benchmark::State& state) {
    Engine::String expected;
    for (int32_t i = 0; i < kTextPieces; ++i) expected += "piece";
    RunScriptLoop(state, "Bench.BuildText", kTextPieces, expected);
}
void BM_LuaTableConcat(benchmark::State& state) { RunLuaLoop(state, "build_text", kTextPieces); }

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
BENCHMARK(BM_ScriptCallLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaCallLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptTextPieces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaTableConcat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFixture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A machine lives once per process: the load benchmark makes its own while the call ones
    // share the static one, so run the loads last.
    return Vantorel::Bench::RunWithRatios({{"BM_CallScriptMethodByName", "BM_CallStandInByName", 500'000, "calls"}}, {},
                                          {{"BM_ScriptCallLoop", "BM_LuaCallLoop", 1.5}, {"BM_ScriptTextPieces", "BM_LuaTableConcat", 1.0}});
}
