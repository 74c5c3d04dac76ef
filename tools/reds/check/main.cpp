// reds-check [--types FILE] [--complete] [--pages DIR] [--record-missing-natives] [--index] PATH...
// Checks the game-side scripts against the plug-in's contract and loads them in the script
// machine as the stand-in game does (see checks.h). A PATH is a folder (every *.reds below it)
// or a file. The plug-in's registration comes from FILE, a type table written by gamehost
// --dump-types, or else from the gamehost beside this program. --record-missing-natives loads
// as the in-process script tests do: natives that nobody registers record instead of failing.
// Prints one line per finding, "FILE:LINE:COL: error|warning|note: [tag] text", then
// "reds-check: N files, E errors, W warnings". With --index it prints the declaration index as
// JSON instead and runs no check. Exit: 0 without errors, 1 with errors, 2 when it cannot run.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/reds/check/checker.h"
#include "tools/reds/check/game_types.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    std::optional<fs::path> types;
    bool complete = false;
    std::optional<fs::path> pages;
    bool index = false;
    bool recordMissingNatives = false;
    std::vector<fs::path> paths;
};

constexpr const char* kUsage =
    "usage: reds-check [--types FILE] [--complete] [--pages DIR] [--record-missing-natives] [--index] PATH...\n";

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "--types" && hasValue) {
            options.types = argv[++i];
        } else if (argument == "--pages" && hasValue) {
            options.pages = argv[++i];
        } else if (argument == "--complete") {
            options.complete = true;
        } else if (argument == "--index") {
            options.index = true;
        } else if (argument == "--record-missing-natives") {
            options.recordMissingNatives = true;
        } else if (argument.starts_with("--")) {
            return std::nullopt;
        } else {
            options.paths.emplace_back(argument);
        }
    }
    if (options.paths.empty()) return std::nullopt;
    return options;
}

int CannotRun(const std::string& why) {
    std::fprintf(stderr, "reds-check: %s\n", why.c_str());
    return 2;
}

std::optional<Reds::TypeTable> LoadTypeTable(const Options& options, std::string& error) {
    std::optional<std::string> text;
    if (options.types) {
        std::ifstream in(*options.types, std::ios::binary);
        if (!in) {
            error = "cannot read " + options.types->string();
            return std::nullopt;
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    } else {
        text = Reds::DumpGameTypes(Reds::GameHostBesideSelf(), error);
        if (!text) return std::nullopt;
    }
    return Reds::ReadTypeTable(*text, error);
}

void Print(const std::vector<Reds::Diagnostic>& diagnostics, std::FILE* out) {
    for (const Reds::Diagnostic& diagnostic : diagnostics) std::fprintf(out, "%s\n", Reds::FormatDiagnostic(diagnostic).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<Reds::Diagnostic> diagnostics;
    std::string error;
    auto scripts = Reds::LoadScripts(options->paths, diagnostics, error);
    if (!scripts) return CannotRun(error);
    if (options->index) {
        std::fputs(scripts->index.ToJson().c_str(), stdout);
        Print(diagnostics, stderr);
        return Reds::CountErrors(diagnostics) ? 1 : 0;
    }
    if (options->pages && !fs::is_directory(*options->pages)) return CannotRun("cannot read " + options->pages->string());
    auto table = LoadTypeTable(*options, error);
    if (!table) return CannotRun("no type table: " + error);

    Reds::CheckReport report = Reds::RunChecks(*scripts, *table, Reds::LoadContract(), {options->complete, options->pages, options->recordMissingNatives},
                                               std::move(diagnostics));
    Print(report.findings, stdout);
    if (report.events && report.events->runtimeNames) {
        std::printf("reds-check: %zu event names built at run time were skipped\n", report.events->runtimeNames);
    }
    std::printf("reds-check: %zu files, %zu errors, %zu warnings\n", report.files, report.errors, report.warnings);
    return report.errors ? 1 : 0;
}
