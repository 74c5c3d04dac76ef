/*
 * Tests the manifest parser, the canonical writer and the path lookup through their public
 * functions. Small builders make the text from a fixed header and generated file lines, and
 * Replace swaps one piece of a good text so that a case differs from it in one place. The parser
 * tests cover field reading, accepted limits, refusals with their exact reasons and the clearing
 * of a reused record. Random records are written, parsed and written again, and the two texts must
 * agree.
 */
#include "plugin/packages/manifest.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "plugin/packages/ascii.h"

namespace Vantorel::Packages {
namespace {

// These strings are built at start-up in the order they stand here. kValid calls FileLine, whose
// default hash is kHashA, so both hashes must stay above kValid or they would be read before they
// are constructed.
const std::string kHashA(64, 'a');
const std::string kHashB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::string Header(std::string_view type = "data") {
  return "vantorel-package 1\nname pkg\nversion 3\ntype " + std::string(type) + "\napi 1\n";
}

std::string FileLine(std::string_view path, std::uint64_t size = 5, std::string_view hash = kHashA) {
  return "file " + std::string(hash) + " " + std::to_string(size) + " " + std::string(path) + "\n";
}

const std::string kValid = Header() + FileLine("a.txt") + FileLine("dir/b.json", 0, kHashB);

// Only the first match is replaced, so "\n" to "\r\n" changes just the first line end. A missing
// piece is recorded as a failure, and the replace call then throws std::out_of_range for npos, so
// a case can't run on unchanged text.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

std::string ManyFileLines(std::size_t count, std::uint64_t size) {
  std::string text = Header();
  char name[32];
  for (std::size_t i = 0; i < count; ++i) {
    // Leading zeros make byte order equal number order: f00009.bin sorts before f00010.bin, while
    // f9.bin would sort after f10.bin and be refused as unsorted.
    std::snprintf(name, sizeof(name), "f%05zu.bin", i);
    text += FileLine(name, size);
  }
  return text;
}

TEST(ParseManifest, ReadsEveryField) {
  Manifest manifest;
  std::string error;
  ASSERT_TRUE(ParseManifest(kValid, manifest, error)) << error;
  EXPECT_EQ(manifest.name, "pkg");
  EXPECT_EQ(manifest.version, 3u);
  EXPECT_EQ(manifest.type, PackageType::Data);
  EXPECT_EQ(manifest.api, 1u);
  ASSERT_EQ(manifest.files.size(), 2u);
  EXPECT_EQ(manifest.files[0].path, "a.txt");
  EXPECT_EQ(manifest.files[0].size, 5u);
  EXPECT_EQ(ToHex(manifest.files[1].sha256), kHashB);
  EXPECT_EQ(manifest.totalSize, 5u);
  EXPECT_EQ(WriteManifest(manifest), kValid);
}

TEST(ParseManifest, AcceptsTheEdgesOfEveryLimit) {
  // Several of these have a partner just past the limit in the refusal table: 8 files of 33554432
  // bytes make exactly 268435456, and 4096 file lines pass where 4097 do not. "A.txt" before
  // "b.txt" is in order because 'A' (0x41) is below 'b' (0x62).
  const std::string cases[] = {
      Header(),  // no file lines
      Header() + FileLine("a.txt", 0),
      Header() + FileLine("a.txt", 33554432),
      ManyFileLines(8, 33554432),  // exactly 256 MiB
      ManyFileLines(4096, 1),
      Replace(Header(), "version 3", "version 4294967295"),
      Replace(Header(), "version 3", "version 0"),
      Replace(Header(), "api 1", "api 4294967295"),
      Header("ui") + FileLine("Index.HTML"),
      Header() + FileLine("A.txt") + FileLine("b.txt"),
  };
  for (const std::string& text : cases) {
    Manifest manifest;
    std::string error;
    EXPECT_TRUE(ParseManifest(text, manifest, error)) << error << "\n" << text.substr(0, 200);
  }
}

struct RefusedCase {
  std::string text;
  std::string error;
};

TEST(ParseManifest, RefusesEveryBrokenRuleWithItsReason) {
  // One reason is reported, so a text that breaks several rules also fixes the order of the
  // checks. The oversized text is 1048577 bytes, one over kMaxManifestBytes, and its run of 'x' is
  // no file line either, yet the size must be reported. "A.txt" then "a.txt" is in byte order but
  // equal without letter case, so it is a duplicate and not unsorted. Nine files of 33554432 bytes
  // add up to 301989888, over the package limit.
  const RefusedCase cases[] = {
      {"", "manifest size"},
      {kValid + std::string(1048577 - kValid.size() - 1, 'x') + "\n", "manifest size"},
      {Replace(kValid, "\n", "\r\n"), "manifest has a forbidden byte"},
      {Replace(kValid, "name pkg", "name\tpkg"), "manifest has a forbidden byte"},
      {Replace(kValid, "a.txt", "a\x7f.txt"), "manifest has a forbidden byte"},
      {Replace(kValid, "a.txt", "\xC3\xA4.txt"), "manifest has a forbidden byte"},
      {kValid.substr(0, kValid.size() - 1), "manifest does not end with a newline"},
      {"vantorel-package 1\nname pkg\nversion 3\ntype data\n", "manifest line count"},
      {ManyFileLines(4097, 1), "manifest line count"},
      {Replace(kValid, "vantorel-package 1", "vantorel-package 01"), "unsupported manifest format"},
      {Replace(kValid, "vantorel-package 1", "vantorel-package 2"), "unsupported manifest format"},
      {Replace(kValid, "vantorel-package 1", "vantorel-package"), "unsupported manifest format"},
      {Replace(kValid, "vantorel-package 1", "Vantorel-package 1"), "unsupported manifest format"},
      {Replace(kValid, "vantorel-package 1", "vantorel-package  1"), "unsupported manifest format"},
      {Replace(kValid, "name pkg", "name Pkg"), "invalid package name"},
      {Replace(kValid, "name pkg", "name "), "invalid package name"},
      {Replace(kValid, "name pkg", "names pkg"), "invalid package name"},
      {Replace(kValid, "version 3", "version 4294967296"), "invalid version"},
      {Replace(kValid, "version 3", "version 03"), "invalid version"},
      {Replace(kValid, "version 3", "version"), "invalid version"},
      {Replace(kValid, "type data", "type Data"), "invalid package type"},
      {Replace(kValid, "type data", "type lua"), "invalid package type"},
      {Replace(kValid, "api 1", "api 4294967296"), "invalid api"},
      {Replace(kValid, "api 1", "api -1"), "invalid api"},
      {Replace(kValid, "api 1", "apis 1"), "invalid api"},
      {Header() + "file\n", "invalid file line"},
      {Header() + "files " + kHashA + " 5 a.txt\n", "invalid file line"},
      {Header() + "file " + kHashA.substr(1) + " 5 a.txt\n", "invalid file line"},
      {Header() + "file " + kHashA + "5a.txt\n", "invalid file line"},
      {Header() + "file " + kHashA + " 5\n", "invalid file line"},
      {Header() + FileLine("a.txt", 5, std::string(63, 'a') + "A"), "invalid file hash"},
      {Header() + FileLine("a.txt", 5, std::string(63, 'a') + "g"), "invalid file hash"},
      {Replace(kValid, " 5 a.txt", " 012 a.txt"), "invalid file size"},
      {Header() + FileLine("a.txt", 33554433), "invalid file size"},
      {Replace(kValid, " 5 a.txt", "  a.txt"), "invalid file size"},
      {Header() + FileLine(""), "file '': path length"},
      {Header() + FileLine("a b.txt"), "file 'a b.txt': forbidden character"},
      {Header() + FileLine("../a.txt"), "file '../a.txt': segment starts or ends with a dot"},
      {Header() + FileLine("a/b/c/d/e/f/g/h/i.txt"), "file 'a/b/c/d/e/f/g/h/i.txt': path depth"},
      {Header() + FileLine("a//b.txt"), "file 'a//b.txt': empty segment"},
      {Header() + FileLine("nul.txt"), "file 'nul.txt': reserved device name"},
      {Header() + FileLine("README"), "file 'README': no extension"},
      {Header() + FileLine("main.lua"),
       "file 'main.lua': extension is not allowed for this package type"},
      {Header() + FileLine("b.txt") + FileLine("a.txt"), "file 'a.txt': files are not sorted"},
      {Header() + FileLine("a.txt") + FileLine("a.txt"), "file 'a.txt': files are not sorted"},
      {Header() + FileLine("A.txt") + FileLine("a.txt"), "file 'a.txt': duplicate path"},
      {Header() + FileLine("data.json") + FileLine("data.json/x.json"),
       "path 'data.json' is both a file and a directory"},
      {Header() + FileLine("Data.json") + FileLine("data.JSON/x.json"),
       "path 'data.json' is both a file and a directory"},
      {ManyFileLines(9, 33554432), "package is too large"},
      {ManyFileLines(8, 33554432) + FileLine("z.bin", 1), "package is too large"},
  };
  for (const RefusedCase& c : cases) {
    Manifest manifest;
    std::string error;
    EXPECT_FALSE(ParseManifest(c.text, manifest, error)) << c.error;
    EXPECT_EQ(error, c.error) << c.text.substr(0, 300);
  }
}

// Even a text refused for its size must leave the record cleared, so a caller that reuses a
// Manifest doesn't find the files of an earlier one in it.
TEST(ParseManifest, ResetsTheRecordBeforeParsing) {
  Manifest manifest;
  manifest.name = "old";
  manifest.files.push_back({"x.txt", {}, 1});
  std::string error;
  EXPECT_FALSE(ParseManifest("", manifest, error));
  EXPECT_EQ(manifest.name, "");
  EXPECT_TRUE(manifest.files.empty());
}

TEST(WriteManifest, WritesAnEmptyWordForAnUnknownType) {
  Manifest manifest;
  manifest.name = "x";
  manifest.type = static_cast<PackageType>(9);
  EXPECT_EQ(WriteManifest(manifest), "vantorel-package 1\nname x\nversion 0\ntype \napi 0\n");
}

// Random valid manifests: parsing and writing again gives the same bytes.
TEST(ParseManifest, RoundTripsRandomValidManifestsByteForByte) {
  std::mt19937_64 random(20240607);
  const char* words[] = {"a", "B", "index", "img", "x-1", "data_set", "Z9", "lib"};
  const char* extensions[] = {"json", "txt", "JSON", "Txt"};
  for (int round = 0; round < 200; ++round) {
    Manifest manifest;
    manifest.name = std::string("p").append(std::to_string(random() % 1000));
    manifest.version = static_cast<std::uint32_t>(random());
    manifest.type = round % 2 ? PackageType::Data : PackageType::Script;
    manifest.api = static_cast<std::uint32_t>(random() % 3);
    std::set<std::string> lowerSeen;
    std::vector<std::string> paths;
    const std::size_t count = random() % 40;
    for (std::size_t i = 0; i < count; ++i) {
      std::string path;
      const std::size_t depth = random() % 4;
      for (std::size_t d = 0; d < depth; ++d) path += std::string(words[random() % 8]) + "/";
      // The file name always has a dot and the folder words never do, so no path can be both a
      // file and a folder. There are at most four segments, where the refused example has nine.
      path += std::string(words[random() % 8]) + std::to_string(i) + "." + extensions[random() % 4];
      // Paths that differ only in letter case would be refused as duplicates, so the lower-case
      // form decides and the original spelling is kept.
      if (lowerSeen.insert(ToLowerAscii(path)).second) paths.push_back(path);
    }
    // The parser refuses files out of byte order, and the record takes them in the order of this
    // vector.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
      ManifestFile file{path, {}, random() % 100000};
      for (auto& b : file.sha256) b = static_cast<std::uint8_t>(random());
      // Summed here so that the parser's own total can be checked against it. At most 39 files of
      // at most 99999 bytes give 3899961, far under the package limit.
      manifest.totalSize += file.size;
      manifest.files.push_back(file);
    }
    const std::string text = WriteManifest(manifest);
    Manifest parsed;
    std::string error;
    ASSERT_TRUE(ParseManifest(text, parsed, error)) << error << "\n" << text;
    EXPECT_EQ(WriteManifest(parsed), text);
    EXPECT_EQ(parsed.totalSize, manifest.totalSize);
  }
}

TEST(ManifestFindFile, FindsOnlyTheExactPath) {
  Manifest manifest;
  std::string error;
  // In byte order, since '/' (0x2F) is below 'b' (0x62). The misses below fall around these
  // entries: "a.txt" between the first two, "a/b.tx" as the start of a listed path, "zzz.txt" past
  // the last and the empty path before the first.
  ASSERT_TRUE(ParseManifest(Header() + FileLine("A.txt") + FileLine("a/b.txt") + FileLine("ab.txt"),
                            manifest, error));
  ASSERT_NE(manifest.FindFile("a/b.txt"), nullptr);
  EXPECT_EQ(manifest.FindFile("a/b.txt")->path, "a/b.txt");
  EXPECT_NE(manifest.FindFile("A.txt"), nullptr);
  EXPECT_EQ(manifest.FindFile("a.txt"), nullptr);
  EXPECT_EQ(manifest.FindFile("a/b.tx"), nullptr);
  EXPECT_EQ(manifest.FindFile("zzz.txt"), nullptr);
  EXPECT_EQ(manifest.FindFile(""), nullptr);
}

}  // namespace
}  // namespace Vantorel::Packages
