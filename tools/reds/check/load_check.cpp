// [load]: the script machine loads the files as the stand-in game does (its front end, binder
// and compiler, in its load order, after the declaration files), into the engine the stand-in
// game has when it loads them (table_engine.h). Every problem that leaves a file out is an
// error, except a name that only a left-out file defines: a file left out for that gets a note
// per missing name, which says where the name is.
#include <set>

#include "platform/scriptvm/machine.h"
#include "tools/gamehost/script_host.h"
#include "tools/reds/check/checks.h"
#include "tools/reds/check/table_engine.h"

namespace Reds {
namespace {

constexpr const char* kTag = "load";
constexpr std::string_view kGameApiPrefix = "<game api>/";

}  // namespace

void CheckLoad(const CheckContext& context) {
    const ScriptSet& scripts = context.scripts;
    std::vector<std::string> unmade = PrepareGameEngine(context.table);
    for (const std::string& what : unmade) {
        if (scripts.Scripts().empty()) break;
        context.findings.Error(scripts.Scripts().front(), Position{}, kTag,
                               "the plug-in's " + what + " cannot be made from its type table, so this check may differ from the game");
    }

    ScriptVM::MachineOptions options = GameHost::GameMachineOptions();
    options.recordMissingNatives = context.recordMissingNatives;
    // The declaration files under the names reds-check gives them (the same files, in the same order).
    for (ScriptVM::SourceFile& file : options.declarations) file.path = std::string(kGameApiPrefix) + file.path.substr(file.path.find('/') + 1);
    std::vector<ScriptVM::SourceFile> files;
    for (size_t i = scripts.apiCount; i < scripts.files.size(); ++i) files.push_back({scripts.files[i].path, scripts.texts[i], false});

    ScriptVM::LoadReport report;
    {
        ScriptVM::Machine machine(std::move(options));
        report = machine.Load(std::move(files));
    }  // ends the machine, which takes its program out of the engine again

    std::set<std::pair<std::string, std::string>> noted;  // file, missing name
    for (const ScriptVM::LoadProblem& problem : report.problems) {
        if (!problem.NeedsLeftOutName()) {
            context.findings.Add(problem.path, problem.position, Severity::Error, kTag, problem.text);
            continue;
        }
        if (!noted.emplace(problem.path, problem.leftOutName).second) continue;
        context.findings.Note(problem.path, problem.position, kTag,
                              "left out: needs " + problem.leftOutName + ", defined in left-out " + problem.leftOutFile);
    }
}

}  // namespace Reds
