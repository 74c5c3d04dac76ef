// Parsing, indexing and checking a generated corpus of about 1.5 MB of scripts (copies of the
// fixture tree in modules of their own, and the bundle's scripts when it has any), with the
// type table read beforehand; beside it, reading the same bytes from disk in the same run. The
// check should stay under 300 ms on the team's machine; `ratio` is check time over read time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/reds/check/checker.h"
#include "tools/reds/check/game_types.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTestData = fs::path(VANTOREL_SOURCE_DIR) / "tools/reds/testdata/scripts";
const fs::path kBundleScripts = fs::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/r6/scripts";
constexpr size_t kCorpusBytes = 1536 * 1024;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// The corpus in a temporary folder: the fixture once as it is, then its script systems copied
// into modules "VantorelCopyN." until the size is reached.
struct Corpus {
    Corpus() {
        std::string pattern = (fs::temp_directory_path() / "reds-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        std::vector<std::pair<fs::path, std::string>> copies;
        for (const auto& entry : fs::recursive_directory_iterator(kTestData)) {
            if (!entry.is_regular_file()) continue;
            std::string text = ReadFile(entry.path());
            fs::path relative = fs::relative(entry.path(), kTestData);
            bool declaresNatives = text.find("native ") != std::string::npos && text.find("VantorelUI_Emit(event") == std::string::npos;
            Write(root / "fixture" / relative, text);
            if (!declaresNatives) copies.emplace_back(relative, text);
        }
        for (int n = 0; bytes < kCorpusBytes; ++n) {
            for (const auto& [relative, text] : copies) {
                Write(root / ("copy" + std::to_string(n)) / relative, ReplaceAll(text, "Vantorel.", "VantorelCopy" + std::to_string(n) + "."));
            }
        }
        paths = {root};
        if (fs::is_directory(kBundleScripts)) paths.push_back(kBundleScripts);
    }
    ~Corpus() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        bytes += text.size();
    }

    fs::path root;
    std::vector<fs::path> paths;
    size_t bytes = 0;
};

size_t ReadAll(const std::vector<fs::path>& paths) {
    size_t total = 0;
    for (const fs::path& path : paths) {
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            if (entry.is_regular_file() && entry.path().extension() == ".reds") total += ReadFile(entry.path()).size();
        }
    }
    return total;
}

void BM_CheckCorpus(benchmark::State& state) {
    static Corpus corpus;
    std::string error;
    auto text = Reds::DumpGameTypes(fs::path(VANTOREL_BIN_DIR) / "gamehost", error);
    if (!text) {
        state.SkipWithError(error.c_str());
        return;
    }
    Reds::TypeTable table = *Reds::ReadTypeTable(*text, error);
    Reds::Contract contract = Reds::LoadContract();
    double checkSeconds = 0;
    double readSeconds = 0;
    size_t findings = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadAll(corpus.paths));
        auto read = std::chrono::steady_clock::now();
        std::vector<Reds::Diagnostic> diagnostics;
        auto scripts = Reds::LoadScripts(corpus.paths, diagnostics, error);
        Reds::CheckReport report = Reds::RunChecks(*scripts, table, contract, {}, std::move(diagnostics));
        auto done = std::chrono::steady_clock::now();
        findings = report.findings.size();
        readSeconds += std::chrono::duration<double>(read - start).count();
        checkSeconds += std::chrono::duration<double>(done - read).count();
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["corpus_kb"] = static_cast<double>(corpus.bytes) / 1024;
    state.counters["check_ms"] = 1000 * checkSeconds / iterations;
    state.counters["read_ms"] = 1000 * readSeconds / iterations;
    state.counters["ratio"] = checkSeconds / readSeconds;
    state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_CheckCorpus)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
