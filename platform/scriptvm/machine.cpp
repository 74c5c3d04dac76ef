/*
 * Loads script sources into the engine and runs their functions when the engine calls them. Load
 * orders the sources and tries the syntax cache; failing that, it parses them and rebuilds in
 * rounds, dropping files with problems until the rest is clean. Commit then installs bodies that
 * lead back into Enter, which runs the interpreter, contains runtime errors and measures script
 * time. Those bodies refer to the program, and the program to the syntax trees, so both must stay
 * alive until the engine changes are reverted.
 */
#include "platform/scriptvm/machine.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <set>

#include "platform/engine/engine_time.h"
#include "platform/engine/memory.h"
#include "platform/scriptvm/binder.h"
#include "platform/scriptvm/value_json.h"
#include "platform/scriptsyntax/index.h"
#include "platform/scriptsyntax/parser.h"

namespace ScriptVM {
namespace {

namespace fs = std::filesystem;

std::string At(const std::string& path, Reds::Position position) {
    return path + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// text.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names that left-out files declare, each with the first left-out file that declares it.
// A problem that names one of them (the machine's texts end with the missing name: "unknown
// function X", "unresolved name X", "C has no method X", "@wrapMethod(C): no class C",
// "unresolved import M.*") is there because that file is out, not because of its own file.
class LeftOutNames {
public:
    void Add(const Reds::SourceModule& module) {
        // Each name goes in bare and under its full name, since a problem's text may use either.
        // emplace keeps an existing entry, so the file that was left out first stays the one
        // named.
        auto note = [&](const std::string& name) {
            names_.emplace(name, module.path);
            names_.emplace(Reds::FullName(module.moduleName, name), module.path);
        };
        for (const auto& decl : module.classes) note(decl.name);
        for (const auto& decl : module.enums) note(decl.name);
        for (const auto& decl : module.functions) {
            // @addMethod members count as names too; wrappers and replacements declare nothing.
            if (decl.annotation.kind == Reds::AnnotationKind::None || decl.annotation.kind == Reds::AnnotationKind::AddMethod) {
                note(decl.name);
            }
        }
        for (const auto& field : module.addedFields) note(field.name);
        // "unresolved import M.*": no file of the module is left in.
        if (!module.moduleName.empty()) names_.emplace(module.moduleName + ".*", module.path);
    }

    // The left-out name the problem's text ends with, and its file; null when none.
    const std::pair<const std::string, std::string>* NamedBy(const std::string& text) const {
        // Only the last word is looked up: "unknown function Area" searches for Area. The returned
        // pointer stays valid when more names are added, because map entries don't move.
        size_t space = text.rfind(' ');
        if (space == std::string::npos) return nullptr;
        auto found = names_.find(text.substr(space + 1));
        return found == names_.end() ? nullptr : &*found;
    }

private:
    std::map<std::string, std::string> names_;
};

// A value of a type in its own memory, for a result that nobody reads.
class Scratch {
public:
    // A null type means that no scratch value is needed: nothing is allocated, Get returns null
    // and the destructor does nothing.
    explicit Scratch(Engine::IType* type) : type_(type) {
        if (!type_) return;
        memory_ = Engine::AllocateTypeObject(type->Size(), type->Alignment());
        type_->Construct(memory_);
    }
    ~Scratch() {
        if (!type_) return;
        type_->Destruct(memory_);
        Engine::FreeTypeObject(memory_);
    }
    void* Get() const { return memory_; }

private:
    Engine::IType* type_;
    void* memory_ = nullptr;
};

}  // namespace

Machine::Machine(MachineOptions options) : options_(std::move(options)), runtime_(*this) {
    runtime_.stepLimit = options_.stepLimit;
}

// The revert runs in the destructor's body, before any member is destroyed, because the installed
// bodies hold this machine and references into program_. The lock makes it wait for an entry
// running on another thread.
Machine::~Machine() {
    std::lock_guard lock(mutex_);
    changes_.Revert();
}

void Machine::Log(LogLevel level, const std::string& text) const {
    if (options_.log) options_.log(level, text);
}

LoadReport Machine::Load(std::vector<SourceFile> files) {
    std::lock_guard lock(mutex_);
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    // Once filled, sources_ must not grow or be reordered during the load: the module maps and the
    // problems hold pointers to its elements, and LoadParsed turns such a pointer back into an
    // index.
    sources_.clear();
    for (SourceFile& file : options_.declarations) {
        file.declarations = true;
        sources_.push_back(file);
    }
    for (SourceFile& file : files) sources_.push_back(std::move(file));

    LoadReport report;
    // Both ways commit the program themselves. The cached way succeeds only with every file in,
    // hence the list of false.
    std::vector<bool> out = LoadKept() ? std::vector<bool>(sources_.size(), false) : LoadParsed(report);
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (out[i]) {
            report.leftOutFiles.push_back(sources_[i].path);
            Log(LogLevel::Error, "left out " + sources_[i].path);
        }
        if (sources_[i].declarations) continue;
        ++(out[i] ? report.leftOut : report.loaded);
    }
    return report;
}

// The cache holds only loads in which no file was left out, so module i always belongs to source
// i. Nothing is committed until the build has no problems; otherwise the problems found here are
// dropped and LoadParsed finds and logs them again.
bool Machine::LoadKept() {
    if (!options_.syntaxCache) return false;
    std::shared_ptr<const ResolvedFiles> kept = options_.syntaxCache->Find(sources_);
    if (!kept) return false;
    std::map<const Reds::SourceModule*, const SourceFile*> sourceOf;
    for (size_t i = 0; i < sources_.size(); ++i) sourceOf[&kept->modules[i]] = &sources_[i];
    std::vector<Problem> problems;
    std::unique_ptr<Program> program = BuildProgram(kept->index, sourceOf, {options_.recordMissingNatives}, problems);
    if (!problems.empty()) return false;
    files_ = std::move(kept);
    Commit(std::move(program));
    return true;
}

std::vector<bool> Machine::LoadParsed(LoadReport& report) {
    std::map<std::string, size_t> byPath;
    for (size_t i = 0; i < sources_.size(); ++i) byPath.emplace(sources_[i].path, i);
    std::vector<Reds::SourceModule> parsed(sources_.size());
    std::vector<bool> out(sources_.size(), false);
    LeftOutNames leftOutNames;
    // Reads the names from parsed[index], so the module must be there and not moved into a round.
    // Leaving a file out twice has no further effect.
    auto leaveOut = [&](size_t index) {
        if (out[index]) return;
        out[index] = true;
        leftOutNames.Add(parsed[index]);
    };
    // A syntax error is the file's own; a later problem may be a name of a file left out before.
    auto noteProblem = [&](const std::string& path, Reds::Position position, const std::string& text, bool syntax) {
        LoadProblem problem{path, position, text, {}, {}};
        std::string line = At(path, position) + ": " + text;
        if (const auto* name = syntax ? nullptr : leftOutNames.NamedBy(text)) {
            problem.leftOutName = name->first;
            problem.leftOutFile = name->second;
            line += " (defined in left-out " + name->second + ")";
        }
        Log(LogLevel::Error, line);
        report.problems.push_back(std::move(problem));
    };
    for (size_t i = 0; i < sources_.size(); ++i) {
        Reds::ParseResult result = Reds::ParseSource(sources_[i].path, sources_[i].text);
        parsed[i] = std::move(result.module);
        for (const Reds::Diagnostic& diagnostic : result.diagnostics) {
            if (diagnostic.severity != Reds::Severity::Error) continue;
            noteProblem(sources_[i].path, diagnostic.position, diagnostic.text, true);
            leaveOut(i);
        }
    }
    // Each round builds from the files still in. Problems put their files out and the rest is
    // tried again, since a file that was fine may have used a name that is now gone. The first
    // round without problems is committed.
    for (;;) {
        std::vector<size_t> active;
        auto round = std::make_shared<ResolvedFiles>();
        for (size_t i = 0; i < sources_.size(); ++i) {
            if (out[i]) continue;
            active.push_back(i);
            round->modules.push_back(std::move(parsed[i]));
        }
        std::map<const Reds::SourceModule*, const SourceFile*> sourceOf;
        // Module positions close up as files drop out: with sources 0 and 3 out, active is {1, 2,
        // 4} and module 2 belongs to source 4. The addresses are taken only after the last
        // push_back, so growth can't make them stale.
        for (size_t k = 0; k < active.size(); ++k) sourceOf[&round->modules[k]] = &sources_[active[k]];
        std::vector<Reds::Diagnostic> diagnostics;
        round->index = Reds::DeclarationIndex::Build(round->modules, diagnostics);
        std::vector<Problem> problems;
        for (const Reds::Diagnostic& diagnostic : diagnostics) {
            if (diagnostic.severity == Reds::Severity::Error) {
                problems.push_back({&sources_[byPath.at(diagnostic.path)], diagnostic.position, diagnostic.text});
            }
        }
        std::unique_ptr<Program> program;
        // The program is built only on an index without errors; index errors alone end the round.
        if (problems.empty()) program = BuildProgram(round->index, sourceOf, {options_.recordMissingNatives}, problems);
        if (problems.empty()) {
            // A round with files missing is not kept, because LoadKept pairs modules and sources
            // by position.
            if (options_.syntaxCache && active.size() == sources_.size()) options_.syntaxCache->Keep(sources_, round);
            files_ = std::move(round);
            Commit(std::move(program));
            break;
        }
        // The modules go back to parsed before any file is left out: leaveOut reads their names,
        // and the next round uses them without parsing again.
        for (size_t k = 0; k < active.size(); ++k) parsed[active[k]] = std::move(round->modules[k]);
        std::set<size_t> failed;
        for (const Problem& problem : problems) {
            noteProblem(problem.file->path, problem.position, problem.text, false);
            failed.insert(static_cast<size_t>(problem.file - sources_.data()));
        }
        // Files go out only after all problems of the round are noted. They were still present in
        // this round, so their names can't explain its problems. The set takes each file once, in
        // load order.
        for (size_t index : failed) leaveOut(index);
    }
    return out;
}

void Machine::Commit(std::unique_ptr<Program> program) {
    program_ = std::move(program);
    // The body captures a reference to the FunctionInfo inside program_, which is why program_ is
    // set before the commit and must outlive the installed bodies.
    CommitContext context{recorder_, changes_, [this](const FunctionInfo& function) -> Engine::ScriptBody {
                              return [this, &function](Engine::IScriptable* self, void* const* arguments, void* result) {
                                  Enter(function, self, arguments, result);
                              };
                          }};
    CommitProgram(*program_, context);
    ++generation_;
}

LoadReport Machine::LoadGameFolder(const fs::path& gameFolder) {
    std::vector<SourceFile> files;
    std::error_code error;
    fs::path scripts = gameFolder / "r6" / "scripts";
    // With the error code the walk doesn't throw on a missing folder: the loop ends and Load gets
    // the files found so far, perhaps none.
    for (fs::recursive_directory_iterator it(scripts, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().extension() != ".reds") continue;
        files.push_back({fs::relative(it->path(), gameFolder, error).generic_string(), ReadFile(it->path()), false});
    }
    return Load(std::move(files));
}

void Machine::Seed(uint64_t seed) {
    std::lock_guard lock(mutex_);
    runtime_.random.seed(seed);
}

void Machine::SetEngineCallSink(EngineCallSink sink) {
    std::lock_guard lock(mutex_);
    engineCalls_ = std::move(sink);
}

void Machine::EndFrame() {
    std::lock_guard lock(mutex_);
    // A frame in which no script ran is recorded as 0 and so lowers the mean.
    frameTimes_.push_back(frameNanos_);
    frameNanos_ = 0;
}

FrameTimes Machine::ScriptTimePerFrame() const {
    std::vector<int64_t> times = frameTimes_;
    FrameTimes summary;
    summary.frames = times.size();
    if (times.empty()) return summary;
    std::sort(times.begin(), times.end());
    double total = 0;
    for (int64_t time : times) total += static_cast<double>(time);
    // The rank is 99 percent of the count, rounded up, less one for the index: 100 frames give
    // index 98, 50 frames give 49, the largest, and a single frame gives 0.
    size_t p99 = (times.size() * 99 + 99) / 100 - 1;
    summary.meanMicros = total / static_cast<double>(times.size()) / 1e3;
    summary.p99Micros = static_cast<double>(times[std::min(p99, times.size() - 1)]) / 1e3;
    summary.maxMicros = static_cast<double>(times.back()) / 1e3;
    return summary;
}

void Machine::RecordEngineCall(const Engine::Function& function, Engine::IScriptable*, const Engine::ScriptArgument* arguments,
                               uint32_t count) {
    // Without a sink the arguments are not converted to JSON at all.
    if (!engineCalls_) return;
    nlohmann::json values = nlohmann::json::array();
    for (uint32_t i = 0; i < count; ++i) values.push_back(ValueToJsonWithFields(arguments[i].type, arguments[i].value));
    Engine::EngineTime now = Engine::CurrentEngineTime();
    engineCalls_({{"frame", now.frame},
                  {"t", now.Seconds()},
                  {"class", function.Owner() ? nlohmann::json(function.Owner()->Name()) : nlohmann::json(nullptr)},
                  {"function", function.ShortName()},
                  {"args", std::move(values)}});
}

void Machine::Enter(const FunctionInfo& function, Engine::IScriptable* self, void* const* arguments, void* result) {
    std::lock_guard lock(mutex_);
    // The mutex is recursive, so a native called by a script may enter another script on the same
    // thread. Such an inner entry shares the step budget of the outermost one, and its time is
    // already inside that one's measurement. The clock starts after the lock, so waiting for
    // another thread doesn't count.
    bool outermost = runtime_.depth == 0;
    auto start = std::chrono::steady_clock::now();
    if (outermost) runtime_.steps = 0;
    bool hasResult = function.result->kind != TyKind::Void;
    // The caller may pass no place for a result that the function still writes; the scratch value
    // takes it and is destroyed on return.
    Scratch unread(hasResult && !result ? function.result->engine : nullptr);
    void* target = hasResult ? (result ? result : unread.Get()) : nullptr;
    try {
        runtime_.Invoke(function, self, target, [&](Frame& callee) {
            for (size_t i = 0; i < function.params.size(); ++i) {
                StoreArgument(function.params[i], callee.SlotAt(function.code->parameterOffsets[i]), arguments[i]);
            }
        });
    } catch (const RuntimeError& error) {
        LogRuntimeError(error);
        // The script may have stopped before or after writing its result, so it is reset. For an
        // inner entry the calling script goes on with that default.
        if (target) ResetValue(function.result, target);
    }
    if (outermost) frameNanos_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

void Machine::LogRuntimeError(const RuntimeError& error) const {
    constexpr size_t kShownFrames = 16;
    Log(LogLevel::Error, At(error.path, error.position) + ": " + error.text);
    // Deep recursion would flood the log, so a stack of 20 shows its first 16 entries and then
    // "... and 4 more frames".
    for (size_t i = 0; i < error.stack.size() && i < kShownFrames; ++i) Log(LogLevel::Error, "    in " + error.stack[i]);
    if (error.stack.size() > kShownFrames) {
        Log(LogLevel::Error, "    ... and " + std::to_string(error.stack.size() - kShownFrames) + " more frames");
    }
}

}  // namespace ScriptVM
