#pragma once
// The script machine: loads the game's API declarations and a game folder's scripts into the
// engine's type system, so that the plug-in and the scripts share classes, functions, objects
// and handles, and runs script bodies when anything calls them (the plug-in by name through the
// engine's executor, the engine's systems, other scripts).
//
// Loading: files load in path order after the declaration files. A file with a load error
// (syntax, name, type, contract, a function with a result that can end without a return) is
// left out, and so is every file that needs a name only a left-out file defines; each problem
// is logged "FILE:LINE:COL: text", then each left-out file once as "left out FILE"; the rest
// runs. The same decision comes back as a LoadReport, which reds-check prints. A
// runtime error (a call on null, an index out of range, an integer division by zero, a call
// depth over 1000, over 100 million steps in one entry) ends its entry with its result's
// default and is logged with the script call stack; it never reaches the caller.
//
// One machine at a time per process. Calls from any thread are serialised by the machine's
// lock. Destroying the machine takes its functions out of the engine's classes again.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/stack_frame.h"
#include "platform/scriptvm/commit.h"
#include "platform/scriptvm/program.h"
#include "platform/scriptvm/recording.h"
#include "platform/scriptvm/runtime.h"
#include "platform/scriptvm/syntax_cache.h"
#include "platform/scriptsyntax/ast.h"

namespace ScriptVM {

enum class LogLevel : uint8_t { Info, Error };
using LogSink = std::function<void(LogLevel level, const std::string& text)>;
// One JSON object per native call a script makes: {"frame", "t", "class", "function", "args"}.
using EngineCallSink = std::function<void(const nlohmann::json& call)>;

struct MachineOptions {
    LogSink log;
    // The game API's declaration files, loaded before the scripts (a declared native that the
    // engine lacks records).
    std::vector<SourceFile> declarations;
    // The game's scripts' natives that the engine lacks record too (tests without the plug-in).
    bool recordMissingNatives = false;
    // Steps one entry may take before it ends as a runtime error (a script that hangs).
    uint64_t stepLimit = kMaxSteps;
    // Machines that share it parse and index the same files once (tests that load alike).
    std::shared_ptr<SyntaxCache> syntaxCache;
};

// One problem that left its file out.
struct LoadProblem {
    std::string path;  // the file, as SourceFile::path names it
    Reds::Position position;
    std::string text;  // as logged, without the left-out hint
    // Set when the problem is a name that only a left-out file defines: the name and that file.
    // A file whose problems are all of this kind is out only because of the other files.
    std::string leftOutName;
    std::string leftOutFile;

    bool NeedsLeftOutName() const { return !leftOutName.empty(); }
};

struct LoadReport {
    size_t loaded = 0;    // files of the game folder; the declaration files are not counted
    size_t leftOut = 0;
    std::vector<LoadProblem> problems;      // in the order found (and logged)
    std::vector<std::string> leftOutFiles;  // in load order; declaration files too, should one fail
};

struct FrameTimes {
    size_t frames = 0;
    double meanMicros = 0;
    double p99Micros = 0;
    double maxMicros = 0;
};

class Machine {
public:
    explicit Machine(MachineOptions options);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Loads the declarations and these files (in path order). Once per machine.
    LoadReport Load(std::vector<SourceFile> files);
    // The game folder's r6/scripts/**/*.reds, named relative to the folder.
    LoadReport LoadGameFolder(const std::filesystem::path& gameFolder);

    // The recording engine: programmed answers and recorded calls of recording members.
    Recorder& Recording() { return recorder_; }
    void Seed(uint64_t seed);
    void SetEngineCallSink(EngineCallSink sink);

    // Script time: every outermost entry's time counts toward the current frame.
    void EndFrame();
    FrameTimes ScriptTimePerFrame() const;

    // --- for the interpreter ---
    uint64_t Generation() const { return generation_; }
    void RecordEngineCall(const Engine::Function& function, Engine::IScriptable* self, const Engine::ScriptArgument* arguments,
                          uint32_t count);
    // An entry from outside the machine into a script function (its body's scriptBody).
    void Enter(const FunctionInfo& function, Engine::IScriptable* self, void* const* arguments, void* result);

private:
    void Log(LogLevel level, const std::string& text) const;
    void LogRuntimeError(const RuntimeError& error) const;
    // Builds the program from what the syntax cache kept for these sources; false when it kept
    // nothing or the program has problems (the full load then finds and logs them).
    bool LoadKept();
    // Parses, leaves out the files with problems and commits the rest; which files are out.
    std::vector<bool> LoadParsed(LoadReport& report);
    void Commit(std::unique_ptr<Program> program);

    MachineOptions options_;
    Recorder recorder_;
    std::recursive_mutex mutex_;
    Runtime runtime_;
    EngineChanges changes_;
    // The loaded program and the syntax trees its functions point into.
    std::vector<SourceFile> sources_;
    std::shared_ptr<const ResolvedFiles> files_;
    std::unique_ptr<Program> program_;
    uint64_t generation_ = 1;
    EngineCallSink engineCalls_;
    int64_t frameNanos_ = 0;
    std::vector<int64_t> frameTimes_;
};

}  // namespace ScriptVM
