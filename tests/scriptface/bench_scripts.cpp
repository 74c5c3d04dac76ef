/*
 * Runs the bundle's scripts frame by frame for benchmarks and condenses the measured times into
 * figures. BundleWithSeams gathers the source files, a BenchScripts loads them into its own script
 * machine, and PlayFrame then drives the network object through one frame at a time. Script errors
 * are counted on the object, while calls without an engine body are gathered for the whole
 * process. StopSession takes the world and the engine down again. The times are handed in by the
 * caller, since nothing here reads a clock.
 */
#include "tests/scriptface/bench_scripts.h"

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <numeric>
#include <span>

#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/script_call.h"

#include "tests/scriptface/bundle_machine.h"
#include "tests/scriptface/game_thread_natives.h"

namespace ScriptFace {
namespace {

// Shared by every BenchScripts in the process and not cleared between them. Being a set, it holds
// a line once however often the call is made.
std::set<std::string> unanswered;

double Mean(const std::vector<double>& micros) {
    return std::accumulate(micros.begin(), micros.end(), 0.0) / static_cast<double>(micros.size());
}

// Takes a copy because sorting the caller's list would lose the frame order that FiguresOf relies
// on. The index rounds down: 600 samples give place 594, and up to 100 samples give the largest.
// Needs at least one sample.
double Percentile99(std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    return micros[micros.size() * 99 / 100];
}

}  // namespace

BenchScripts::BenchScripts(std::vector<ScriptVM::SourceFile> files) {
    ScriptVM::MachineOptions options = BundleMachineOptions();
    // The callback keeps a pointer to this object, so the object must stay where it is for as long
    // as the machine can log. Only the first error is printed; the rest are just counted, which
    // keeps a failure in each frame from flooding the output.
    options.log = [this](ScriptVM::LogLevel level, const std::string& text) {
        if (level != ScriptVM::LogLevel::Error) return;
        if (errors_++ == 0) std::fprintf(stderr, "script error: %s\n", text.c_str());
    };
    machine_ = std::make_unique<ScriptVM::Machine>(std::move(options));
    machine_->Recording().OnNoEngineBody([](const std::string& line) { unanswered.insert(line); });
    ScriptVM::LoadReport report = machine_->Load(std::move(files));
    if (report.leftOut != 0) std::fprintf(stderr, "%zu of the script files were left out\n", report.leftOut);
    for (const std::string& file : report.leftOutFiles) std::fprintf(stderr, "  left out: %s\n", file.c_str());
    // One file left out is enough to make the load count as failed, since figures from a partial
    // bundle would not be comparable.
    loaded_ = report.leftOut == 0;
    machine_->Recording().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
}

// Each line has to match a logged line in full. Order and repeats do not matter, and with a count
// of zero the answer is true.
bool BenchScripts::Logged(const char* const* lines, size_t count) const {
    std::set<std::string> logged;
    for (const ScriptVM::RecordedCall& call : machine_->Recording().CallsOf("NetworkGameSystem.Log")) {
        logged.insert(call.arguments.at(0).get<std::string>());
    }
    return std::all_of(lines, lines + count, [&logged](const char* line) { return logged.contains(line); });
}

const std::set<std::string>& BenchScripts::Unanswered() { return unanswered; }

bool BenchScripts::PlayFrame(const Engine::Handle<Engine::IScriptable>& network, float seconds, bool syncTick) {
    Engine::BeginFrame(seconds);
    // Calls that are due run before the frame tick, and the sync tick comes last. Each call stands
    // to the left of "&& ok", so it runs even after an earlier one failed and the frame keeps its
    // full work.
    bool ok = RunDueLater(seconds);
    ok = CallNetwork(network, "OnFrameTick", {Engine::Arg(seconds)}) && ok;
    if (syncTick) ok = CallNetwork(network, "OnSyncTick", {}) && ok;
    EndFrame();
    return ok;
}

void StopSession() {
    // Queued calls go first, so that none is left to run against entities or a network system that
    // are already gone. The engine is stopped last.
    DropQueuedLater();
    Engine::ClearWorldEntities();
    ForgetNetworkSystem();
    Engine::StopEngine();
}

bool CallNetwork(const Engine::Handle<Engine::IScriptable>& network, const char* method,
                 std::initializer_list<Engine::ScriptArgument> arguments) {
    // The null pointer is the place for a result, which is not wanted here. The argument list
    // lives until the caller's full expression ends, so viewing it through a span is sound for the
    // length of the call.
    return Engine::CallMethod(&Engine::ExecuteFunction, network.Get(), Engine::CName(method), nullptr,
                              std::span<const Engine::ScriptArgument>(arguments.begin(), arguments.size()));
}

// A time's place in the list is its frame number, so the list must hold every frame in order from
// frame 0. It must not be empty and at least one frame must be a sync frame, because the largest
// value of both lists is read.
SessionFigures FiguresOf(const std::vector<double>& micros, bool (*isSyncFrame)(int), bool ok) {
    std::vector<double> syncMicros;
    for (size_t i = 0; i < micros.size(); ++i) {
        if (isSyncFrame(static_cast<int>(i))) syncMicros.push_back(micros[i]);
    }
    SessionFigures figures;
    figures.ok = ok;
    figures.meanMicros = Mean(micros);
    figures.p99Micros = Percentile99(micros);
    figures.maxMicros = *std::max_element(micros.begin(), micros.end());
    figures.syncMeanMicros = Mean(syncMicros);
    figures.syncP99Micros = Percentile99(syncMicros);
    figures.syncMaxMicros = *std::max_element(syncMicros.begin(), syncMicros.end());
    return figures;
}

// A failed run is reported as such even when its times were under the limit.
const char* Verdict(bool ran, bool under) { return !ran ? "not judged, the run failed" : under ? "met" : "NOT met"; }

namespace {

// The scripts that stand on the copies' and the world's systems, by path below VantorelMP.
bool StandsOnMeasured(const std::string& path) {
    // Plain prefixes: the entries that end in a slash take a whole folder, the others any path
    // that begins with that text.
    for (const char* prefix : {"Camera/", "Social/Emote", "Network/TestBench", "World/DoorBench"}) {
        if (path.starts_with(prefix)) return true;
    }
    return false;
}

}  // namespace

std::vector<ScriptVM::SourceFile> BundleWithSeams(std::vector<std::string> measured, const std::string& seams) {
    const std::filesystem::path root = std::filesystem::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/r6/scripts/VantorelMP";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Made relative and written with forward slashes on every platform, as the prefixes are;
        // with native separators they would not match on Windows.
        std::string path = std::filesystem::relative(entry.path(), root).generic_string();
        if (entry.path().extension() == ".reds" && StandsOnMeasured(path)) measured.push_back(path);
    }
    std::vector<ScriptVM::SourceFile> files = BundleScriptFiles(measured);
    // The third-person seams are added whatever folder the caller names, and seams come after the
    // bundle's own files.
    for (const std::string& folder : {seams, std::string("bench/seams/thirdperson")}) {
        for (ScriptVM::SourceFile& seam : ScriptFilesIn(folder)) files.push_back(std::move(seam));
    }
    return files;
}

}  // namespace ScriptFace
