// The cost of the limits on script code, and the JSON codec's speed on a 1 MiB document.
//
// The limits cost two things: stock Lua's per-instruction trap, which any count hook turns on,
// and the work of our hook each time it runs. The loop under an empty count hook with the same
// interval measures the first; our resource's time against that baseline shows the second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/wire/ratio_reporter.h"
#include "plugin/packages/lua/json.h"
#include "plugin/packages/lua/recording_host.h"
#include "plugin/packages/lua/resource.h"

namespace {

using namespace Vantorel::Scripting;

constexpr const char* kCountingLoop = "local n = 0 for i = 1, 5000000 do n = n + 1 end";
constexpr int64_t kLoopRounds = 5000000;
constexpr int kHookInterval = 1000;  // as a resource's

// The loop in a plain state, with or without a count hook that does nothing; no allocator of ours.
void RunCountingLoop(benchmark::State& state, lua_Hook hook) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (hook != nullptr) lua_sethook(L, hook, LUA_MASKCOUNT, kHookInterval);
    for (auto _ : state) {
        luaL_loadstring(L, kCountingLoop);
        lua_pcall(L, 0, 0, 0);
    }
    lua_close(L);
    state.SetItemsProcessed(state.iterations() * kLoopRounds);
}

void CountingLoopPlain(benchmark::State& state) { RunCountingLoop(state, nullptr); }
BENCHMARK(CountingLoopPlain)->Unit(benchmark::kMillisecond);

void CountingLoopEmptyHook(benchmark::State& state) {
    RunCountingLoop(state, [](lua_State*, lua_Debug*) {});
}
BENCHMARK(CountingLoopEmptyHook)->Unit(benchmark::kMillisecond);

// The same loop as a resource's script: the count hook every 1000 instructions, the accounting
// allocator and a running call's deadline.
void CountingLoopInResource(benchmark::State& state) {
    Testing::RecordingHost host;
    ResourceLimits limits;
    limits.instructionsPerCall = 1'000'000'000;
    limits.callTimeMs = 1e9;
    ScriptHost scripts(host, limits);
    for (auto _ : state) {
        state.PauseTiming();
        ScriptPackage package{"bench", 1, {{"main.lua", kCountingLoop}}};
        ResourceManifest manifest{"bench", "1", 1, {"main.lua"}, 0};
        auto resource = std::make_unique<Resource>(scripts, host, limits, package, manifest);
        std::string error;
        if (!resource->Prepare(error)) state.SkipWithError(error.c_str());
        state.ResumeTiming();
        resource->Run(0);
        state.PauseTiming();
        resource.reset();
        state.ResumeTiming();
    }
    if (!host.lines.empty()) state.SkipWithError(host.lines[0].text.c_str());
    state.SetItemsProcessed(state.iterations() * kLoopRounds);
}
BENCHMARK(CountingLoopInResource)->Unit(benchmark::kMillisecond);

// About 1 MiB of JSON: records with strings, numbers, booleans and nested arrays.
std::string Document() {
    std::string text = "[";
    for (int i = 0; text.size() < (1 << 20); ++i) {
        if (i) text += ",";
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"player " + std::to_string(i) +
                " caf\xC3\xA9\",\"x\":" + std::to_string(i * 0.37) + ",\"online\":true,\"tags\":[1,2,3,\"a\\nb\"]}";
    }
    return text + "]";
}

void JsonDecode1MiB(benchmark::State& state) {
    const std::string text = Document();
    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        std::string error;
        if (!JsonDecodeValue(L, text, error)) state.SkipWithError(error.c_str());
        lua_settop(L, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    lua_close(L);
}
BENCHMARK(JsonDecode1MiB)->Unit(benchmark::kMillisecond);

void JsonEncode1MiB(benchmark::State& state) {
    const std::string text = Document();
    lua_State* L = luaL_newstate();
    std::string error;
    JsonDecodeValue(L, text, error);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        out.reserve(text.size());
        lua_pushcfunction(L, [](lua_State* S) {
            JsonEncodeValue(S, 1, *static_cast<std::string*>(lua_touserdata(S, 2)), 1 << 24);
            return 0;
        });
        lua_pushvalue(L, 1);
        lua_pushlightuserdata(L, &out);
        if (lua_pcall(L, 2, 0, 0) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
        bytes = out.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    lua_close(L);
}
BENCHMARK(JsonEncode1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    return Vantorel::Bench::RunWithRatios({}, {},
                                          {{"CountingLoopInResource", "CountingLoopPlain", 0},
                                           {"CountingLoopInResource", "CountingLoopEmptyHook", 1.10}});
}
