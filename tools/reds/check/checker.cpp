/*
 * Loads scripts into one indexed set and turns that set into a sorted, counted report. LoadScripts
 * collects the paths, parses the embedded declarations and then the named scripts, and builds the
 * index over them all; an unreadable path ends it with null, while parse problems just become
 * diagnostics. RunChecks takes that set and those diagnostics, so it comes second. Its checks
 * share one CheckContext and append to one findings list, which is then stripped of duplicates,
 * sorted and counted.
 */
#include "tools/reds/check/checker.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/engine/script_api/script_api.h"
#include "platform/scriptsyntax/parser.h"

namespace Reds {
namespace {

namespace fs = std::filesystem;

bool ReadText(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    // An empty file still succeeds: inserting no characters sets the fail bit on the buffer, not
    // on the input stream.
    return !in.bad();
}

// The script files a path names, in a stable order; false when it names nothing readable.
bool CollectFiles(const fs::path& path, std::vector<fs::path>& files) {
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        // A file named directly is taken whatever its extension; the .reds filter applies to
        // folders.
        files.push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error)) return false;
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".reds") found.push_back(it->path());
    }
    // A failed step ends the loop just as the last entry does, so the error code is what tells a
    // partial listing from a full one.
    if (error) return false;
    // Directory iteration has no specified order. The sort is per folder, so the order of the
    // given paths is kept.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

void Parse(ScriptSet& scripts, const std::string& path, std::string_view text, std::vector<Diagnostic>& diagnostics) {
    ParseResult parsed = ParseSource(path, text);
    diagnostics.insert(diagnostics.end(), parsed.diagnostics.begin(), parsed.diagnostics.end());
    // Module and text are appended together, which keeps the two vectors at matching positions. A
    // module with diagnostics is kept as well.
    scripts.files.push_back(std::move(parsed.module));
    scripts.texts.emplace_back(text);
}

// The front end's own errors that the load check reports too, at the same place in the same words.
std::vector<Diagnostic> WithoutLoadDuplicates(std::vector<Diagnostic> findings) {
    std::set<std::tuple<std::string, uint32_t, uint32_t, std::string>> loaded;
    for (const Diagnostic& d : findings) {
        if (d.tag == "load" && d.severity == Severity::Error) loaded.emplace(d.path, d.position.line, d.position.column, d.text);
    }
    // A separate second pass, because the load finding may stand after its untagged twin in the
    // list. Of the two, the one tagged "load" stays.
    std::erase_if(findings, [&](const Diagnostic& d) {
        return d.tag.empty() && d.severity == Severity::Error && loaded.contains({d.path, d.position.line, d.position.column, d.text});
    });
    return findings;
}

}  // namespace

std::unique_ptr<ScriptSet> LoadScripts(const std::vector<fs::path>& paths, std::vector<Diagnostic>& diagnostics, std::string& error) {
    std::vector<fs::path> files;
    for (const fs::path& path : paths) {
        if (!CollectFiles(path, files)) {
            error = "cannot read " + path.string();
            return nullptr;
        }
    }
    auto scripts = std::make_unique<ScriptSet>();
    for (const Engine::ScriptApi::EmbeddedFile& file : Engine::ScriptApi::Files()) {
        Parse(*scripts, "<game api>/" + std::string(file.name), file.text, diagnostics);
    }
    // Taken between the two loops: IsApi and Scripts() split the files at this count, so no
    // declaration file may be added later.
    scripts->apiCount = scripts->files.size();
    for (const fs::path& file : files) {
        std::string text;
        if (!ReadText(file, text)) {
            error = "cannot read " + file.string();
            return nullptr;
        }
        Parse(*scripts, file.string(), text, diagnostics);
    }
    // Built after the last file is added, because IsApi compares module addresses with the
    // vector's storage, and growth could move the modules.
    scripts->index = DeclarationIndex::Build(scripts->files, diagnostics);
    return scripts;
}

CheckReport RunChecks(const ScriptSet& scripts, const TypeTable& table, const Contract& contract, const CheckOptions& options,
                      std::vector<Diagnostic> diagnostics) {
    Findings findings;
    findings.List() = std::move(diagnostics);
    CheckContext context{scripts, table, contract, options.complete, findings, options.recordMissingNatives};
    CheckNatives(context);
    CheckCallbacks(context);
    CheckSystems(context);
    CheckHooks(context);
    CheckLayout(context);
    CheckLines(context);
    CheckLoad(context);
    CheckReport report;
    if (options.pagesDir) report.events = CheckEvents(context, *options.pagesDir);
    // Moves the list out of the findings, so every check must have run by now. Counting happens
    // afterwards, so a dropped duplicate is not counted.
    report.findings = WithoutLoadDuplicates(std::move(findings.List()));
    // The stable sort leaves findings at the same place in the order they were added, the loader's
    // diagnostics first.
    std::stable_sort(report.findings.begin(), report.findings.end(), [](const Diagnostic& a, const Diagnostic& b) {
        if (a.path != b.path) return a.path < b.path;
        if (a.position.line != b.position.line) return a.position.line < b.position.line;
        return a.position.column < b.position.column;
    });
    report.files = scripts.Scripts().size();
    report.errors = CountErrors(report.findings);
    for (const Diagnostic& d : report.findings) {
        report.warnings += d.severity == Severity::Warning;
        report.notes += d.severity == Severity::Note;
    }
    return report;
}

}  // namespace Reds
