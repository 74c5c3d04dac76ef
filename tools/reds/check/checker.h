#pragma once
// reds-check's work without its command line: read the scripts (the game-API declaration
// files first), index them, run every check and sort the findings.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/reds/check/checks.h"

namespace Reds {

// Reads every PATH (a folder: each *.reds below it, in name order; a file: itself) after the
// declaration files, parses and indexes them; the parser's and the index's diagnostics go to
// `diagnostics`. Nothing, with `error` set, when a path cannot be read.
std::unique_ptr<ScriptSet> LoadScripts(const std::vector<std::filesystem::path>& paths, std::vector<Diagnostic>& diagnostics,
                                       std::string& error);

struct CheckOptions {
    bool complete = false;
    std::optional<std::filesystem::path> pagesDir;
    bool recordMissingNatives = false;  // see CheckContext
};

struct CheckReport {
    std::vector<Diagnostic> findings;  // sorted by file, line and column
    size_t files = 0;                  // script files checked (the declaration files not counted)
    size_t errors = 0;
    size_t warnings = 0;
    size_t notes = 0;
    std::optional<EventSummary> events;  // with --pages
};

// Runs the checks; `diagnostics` (from LoadScripts) join the findings, less the errors that the
// load check reports as well (the machine parses and indexes with the same front end).
CheckReport RunChecks(const ScriptSet& scripts, const TypeTable& table, const Contract& contract, const CheckOptions& options,
                      std::vector<Diagnostic> diagnostics);

}  // namespace Reds
