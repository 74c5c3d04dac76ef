#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/webui/page_session.h"
#include "plugin/packages/digest.h"
#include "plugin/packages/manifest.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/interface_source.h"
#include "plugin/webui/browser/scheme.h"
#include "plugin/webui/browser/shared_frame.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace Packages = Vantorel::Packages;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// OnPaint's copy of a whole 1920 × 1080 dirty paint, with a memcpy of the same bytes measured in
// the same run as the baseline ("ratio" is paint time over memcpy time; the target is 1.5).
void BM_FullPaintAgainstMemcpy(benchmark::State& state) {
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    WebUI::SharedFrame frame;
    WebUI::ResizeFrame(frame, kWidth, kHeight);
    std::vector<uint8_t> buffer(static_cast<size_t>(kWidth) * kHeight * 4);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> target(buffer.size());
    const RectList dirty{{0, 0, kWidth, kHeight}};
    double paint = 0;
    double copy = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        WebUI::CopyPaint(frame, dirty, buffer.data(), kWidth, kHeight);
        Clock::time_point middle = Clock::now();
        std::memcpy(target.data(), buffer.data(), buffer.size());
        benchmark::DoNotOptimize(target.data());
        Clock::time_point end = Clock::now();
        paint += Seconds(middle - start);
        copy += Seconds(end - middle);
        frame.dirty = false;
    }
    state.counters["paint_ms"] = paint * 1000 / static_cast<double>(state.iterations());
    state.counters["memcpy_ms"] = copy * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = paint / copy;
}
BENCHMARK(BM_FullPaintAgainstMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// A server package "ui" with one 4 MiB file, written to a temporary folder.
struct ServerPackage {
    ServerPackage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-ui-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        std::string bytes(4u << 20, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
        std::ofstream(folder / "big.js", std::ios::binary) << bytes;
        std::ofstream(folder / "index.html", std::ios::binary) << "i";
        auto manifest = std::make_shared<Packages::Manifest>();
        manifest->name = "ui";
        manifest->version = 1;
        manifest->type = Packages::PackageType::Ui;
        manifest->api = 1;
        manifest->files.push_back({"big.js", *Packages::Sha256(Packages::AsBytes(bytes)), bytes.size()});
        manifest->files.push_back({"index.html", *Packages::Sha256(Packages::AsBytes("i")), 1});
        Packages::PackageInfo info{Packages::PackageSource::Server, "ui", 1, folder, manifest};
        std::string error;
        source = WebUI::UiSource::FromPackage(info, folder, &error);
    }
    ~ServerPackage() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    WebUI::UiSource source;
};

// The whole answer: the factory reads and checks the file, the handler hands it out in the
// runtime's 64 KiB reads.
void Answer(WebUI::UiSourceSwitch& source, std::vector<char>& buffer) {
    CefRefPtr<WebUI::Scheme::Factory> factory = new WebUI::Scheme::Factory(source, [](const std::string&) {});
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL("vantorel://ui/big.js");
    CefRefPtr<CefResourceHandler> handler = factory->Create(nullptr, nullptr, "vantorel", request);
    bool now = false;
    handler->Open(request, now, nullptr);
    CefRefPtr<CefResponse> response = CefResponse::Create();
    int64_t length = 0;
    CefString redirect;
    handler->GetResponseHeaders(response, length, redirect);
    if (response->GetStatus() != 200) std::abort();
    int read = 0;
    while (handler->Read(buffer.data(), static_cast<int>(buffer.size()), read, nullptr)) benchmark::DoNotOptimize(buffer.data());
}

// Reading the file whole and hashing it with OpenSSL, the work the answer cannot avoid. The file is
// read in one block: a character-by-character read would make the baseline slow and the ratio flatter.
void ReadAndHash(const std::filesystem::path& file) {
    std::string bytes(std::filesystem::file_size(file), '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) std::abort();
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(digest);
}

void BM_SchemeAnswerAgainstReadAndHash(benchmark::State& state) {
    ServerPackage package;
    WebUI::UiSourceSwitch source(WebUI::UiSource::BuiltIn(package.folder));
    source.SetWanted(package.source, 0);
    source.Commit(0);
    std::vector<char> buffer(65536);
    double answer = 0;
    double baseline = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        Answer(source, buffer);
        Clock::time_point middle = Clock::now();
        ReadAndHash(package.folder / "big.js");
        Clock::time_point end = Clock::now();
        answer += Seconds(middle - start);
        baseline += Seconds(end - middle);
    }
    state.counters["answer_ms"] = answer * 1000 / static_cast<double>(state.iterations());
    state.counters["read_hash_ms"] = baseline * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = answer / baseline;
}
BENCHMARK(BM_SchemeAnswerAgainstReadAndHash)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game thread's share of an emit (a server line for the page, a script's event): the page's
// script built and handed to the browser, with the runtime stand-in's fake backend and with
// Chromium behind it, whose pipe a flood fills ("us_per_emit", the median emit "median_us" and the
// slowest, "max_us", which a busy machine's scheduling makes; the target is under 5 us with both).
// 20,000 events in one burst, as 20,000 server lines bring them; the page counts them and says so
// once the last has arrived, outside the measure.
void BM_EmitBurst(benchmark::State& state) {
    constexpr int kBurst = 20000;
    const bool chromium = state.range(0) == 1;
    if (chromium && !std::filesystem::exists("/usr/bin/chromium")) return state.SkipWithError("chromium is not installed");
    WebUIBench::PageSession page(chromium ? "chromium" : "fake",
                                 "let n = 0;\n"
                                 "window.vantorel.on('bench:tick', () => { n++; });\n"
                                 "window.vantorel.on('bench:done', () => window.vantorel.log('done ' + n));\n");
    if (!page.Ready()) return state.SkipWithError("the first page did not load");
    std::vector<double> took;
    took.reserve(size_t{kBurst} * 3);
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            std::string payload = "{\"n\":" + std::to_string(i) + "}";
            Clock::time_point start = Clock::now();
            WebUI::Emit("bench:tick", payload);
            took.push_back(Seconds(Clock::now() - start));
        }
        WebUI::Emit("bench:done", "{}");
        ++round;
        if (chromium && !page.WaitForLog("[webui] js: done " + std::to_string(round * kBurst), std::chrono::seconds(120))) {
            return state.SkipWithError("the page did not get every event");
        }
    }
    double total = 0;
    for (double seconds : took) total += seconds;
    std::sort(took.begin(), took.end());
    state.counters["us_per_emit"] = total * 1e6 / static_cast<double>(took.size());
    state.counters["median_us"] = took[took.size() / 2] * 1e6;
    state.counters["max_us"] = took.back() * 1e6;
}
BENCHMARK(BM_EmitBurst)->ArgName("chromium")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
