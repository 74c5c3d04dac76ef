#pragma once
// The contract checks of reds-check, one function per tag. Each reads the parsed scripts, the
// type table and the contract files and adds findings; none changes what it reads.
//   native   the scripts' native declarations against the plug-in's registration
//   callback the script methods the plug-in calls by name, and the timers' Call()
//   system   the names given to the scriptable-systems container
//   hook     the annotated functions and fields against their classes
//   layout   the animation feature's fields
//   event    page events between the pages, the page pump and the scripts (with --pages)
//   line     server text kinds the scripts test and send
//   load     the script machine's own load over the same files, against the engine the stand-in
//            game loads them into: every problem that leaves a file out, and a note for each
//            file that is out only because it needs a name of another left-out file
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tools/reds/check/contract.h"
#include "tools/reds/check/type_table.h"
#include "platform/scriptsyntax/diagnostic.h"
#include "platform/scriptsyntax/index.h"

namespace Reds {

// The game-API declaration files first, then the scripts under check, indexed together.
struct ScriptSet {
    std::vector<SourceModule> files;
    std::vector<std::string> texts;  // each file's text, in the same order
    size_t apiCount = 0;
    DeclarationIndex index;

    bool IsApi(const SourceModule* file) const { return file >= files.data() && file < files.data() + apiCount; }
    std::span<const SourceModule> Scripts() const { return std::span(files).subspan(apiCount); }
};

class Findings {
public:
    void Error(const SourceModule& file, Position at, const char* tag, std::string text) {
        Add(file.path, at, Severity::Error, tag, std::move(text));
    }
    void Warning(const std::string& path, Position at, const char* tag, std::string text) {
        Add(path, at, Severity::Warning, tag, std::move(text));
    }
    void Note(const std::string& path, Position at, const char* tag, std::string text) {
        Add(path, at, Severity::Note, tag, std::move(text));
    }
    void Add(const std::string& path, Position at, Severity severity, const char* tag, std::string text) {
        list_.push_back({path, at, severity, tag, std::move(text)});
    }
    std::vector<Diagnostic>& List() { return list_; }

private:
    std::vector<Diagnostic> list_;
};

struct CheckContext {
    const ScriptSet& scripts;
    const TypeTable& table;
    const Contract& contract;
    bool complete = false;
    Findings& findings;
    // Natives that neither the engine nor the plug-in registers record instead of failing, as
    // the in-process script tests load their probes (MachineOptions::recordMissingNatives).
    bool recordMissingNatives = false;
};

void CheckNatives(const CheckContext& context);
void CheckCallbacks(const CheckContext& context);
void CheckSystems(const CheckContext& context);
void CheckHooks(const CheckContext& context);
void CheckLayout(const CheckContext& context);
void CheckLines(const CheckContext& context);
void CheckLoad(const CheckContext& context);

// What the event check reports besides its findings.
struct EventSummary {
    size_t pageFiles = 0;
    size_t runtimeNames = 0;  // names built at run time, skipped
};
EventSummary CheckEvents(const CheckContext& context, const std::filesystem::path& pagesDir);

}  // namespace Reds
