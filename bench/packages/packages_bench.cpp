/*
 * Times the checks a package goes through: the full check of a cached folder, the signature check
 * alone and the parsing of a manifest with 4096 entries. The folder check runs in turn with plain
 * OpenSSL hashing of the same bytes, so both speeds come from the same run and can be divided. The
 * packages and the manifest text are built before the timed loops, and the test key that signs a
 * package also supplies the public key it is checked with.
 */
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <memory>

#include "plugin/packages/digest.h"
#include "plugin/packages/manifest.h"
#include "plugin/packages/package_cache.h"
#include "plugin/packages/signature.h"
#include "tests/packages/test_package.h"

namespace {

using namespace Vantorel::Packages;
using Clock = std::chrono::steady_clock;

// A package of 64 MiB in two files of the largest size a file may have, written to disk.
struct CachedPackage {
  CachedPackage() {
    Testing::PackageContent content{"bench", 1, PackageType::Data, 0, {}};
    for (char seed : {'a', 'b'}) {
      std::string bytes(kMaxFileBytes, '\0');
      // The pattern repeats every 256 bytes, and the seed shifts it: file a starts 97, 128, 159
      // and file b 98, 129, 160, so their digests differ.
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(seed + i * 31);
      content.files[std::string(1, seed) + ".bin"] = std::move(bytes);
    }
    package = Testing::BuildPackage(content, Testing::TestKey());
    Testing::WritePackageFolder(package, folder.Path());
  }

  Testing::TempFolder folder;
  Testing::ServedPackage package;
};

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// OpenSSL's SHA-256 over the same bytes in memory, in the blocks the file check reads.
void HashWithEvp(const Testing::ServedPackage& package) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // One context serves all files, since each init starts a new digest. An empty file skips the
  // block loop and still gets a digest.
  for (const Bytes& file : package.files) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    for (std::size_t at = 0; at < file.size(); at += kHashBlockBytes) {
      EVP_DigestUpdate(context.get(), file.data() + at, std::min(kHashBlockBytes, file.size() - at));
    }
    EVP_DigestFinal_ex(context.get(), digest, &length);
    benchmark::DoNotOptimize(digest);
  }
}

// Reported time: the full check of the cached package. "ratio" is OpenSSL's own time on the same
// bytes divided by it: 1.0 means the check costs nothing beyond the hashing.
void BM_VerifyCachedPackageAgainstOpenSsl(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the package is built and written only once.
  static const CachedPackage cached;
  const std::vector<PublicKey> keys = {Testing::TestKey().Public()};
  double evpSeconds = 0;
  double verifySeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    HashWithEvp(cached.package);
    const auto hashed = Clock::now();
    Manifest manifest;
    std::string error;
    if (!PackageCache::VerifyCached(cached.folder.Path(), keys, cached.package.listing.manifestHash,
                                    manifest, error)) {
      // Leaves before the counters are computed, as verifySeconds may still be zero here.
      state.SkipWithError(error.c_str());
      return;
    }
    const auto verified = Clock::now();
    evpSeconds += Seconds(hashed - start);
    verifySeconds += Seconds(verified - hashed);
    // Reports only the check. The hashing before it also runs in each iteration and would be
    // counted without UseManualTime below.
    state.SetIterationTime(Seconds(verified - hashed));
  }
  const double bytes = static_cast<double>(cached.package.listing.totalSize) *
                       static_cast<double>(state.iterations());
  state.counters["verify_MBps"] = bytes / verifySeconds / 1e6;
  state.counters["openssl_MBps"] = bytes / evpSeconds / 1e6;
  // Hashing in 0.4 s against a check in 0.5 s gives 0.8.
  state.counters["ratio"] = evpSeconds / verifySeconds;
}
BENCHMARK(BM_VerifyCachedPackageAgainstOpenSsl)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

void BM_VerifySignature(benchmark::State& state) {
  const Testing::ServedPackage package = Testing::BuildPackage(
      {"bench", 1, PackageType::Data, 0, {{"a.txt", "a"}, {"b.txt", "b"}}}, Testing::TestKey());
  // Only the manifest and its signature go into the check, so the files' contents add nothing to
  // the time.
  const std::vector<PublicKey> keys = {Testing::TestKey().Public()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(VerifySignature(keys, package.manifest, package.signature));
  }
}
BENCHMARK(BM_VerifySignature)->Unit(benchmark::kMicrosecond);

void BM_ParseLargestManifest(benchmark::State& state) {
  Manifest manifest{"bench", 1, PackageType::Data, 0, {}, 0};
  char path[128];
  for (int i = 0; i < 4096; ++i) {
    // Entry 100 becomes folder03/sub/file-0100-...json, 68 characters, well within the buffer.
    std::snprintf(path, sizeof(path), "folder%02d/sub/file-%04d-%s.json", i % 97, i,
                  "with-a-rather-long-name-to-fill-the-line");
    manifest.files.push_back({path, {}, 1000});
  }
  // Index order is not path order: entry 97 returns to folder00 after entry 96 in folder96.
  std::sort(manifest.files.begin(), manifest.files.end(),
            [](const ManifestFile& a, const ManifestFile& b) { return a.path < b.path; });
  manifest.totalSize = 4096 * 1000;
  const std::string text = WriteManifest(manifest);
  for (auto _ : state) {
    Manifest parsed;
    std::string error;
    if (!ParseManifest(text, parsed, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseLargestManifest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
