/*
 * Tests the package cache on real files in a temporary root folder. The plain cases build floors,
 * versions and partial folders by hand, call a cache method and look at what is left on disk. A
 * hook on the file operations makes a chosen step fail or records the order of the steps, and it
 * is cleared where a test goes on to normal file work. The verification tests build a signed
 * package and damage a fresh copy for each case. The last test kills the writer at one operation
 * after another.
 */
#include "plugin/packages/package_cache.h"

#include <gtest/gtest.h>

#include <chrono>

#include "plugin/packages/durable_write.h"
#include "tests/packages/crash_points.h"
#include "tests/packages/file_hook_fixture.h"
#include "tests/packages/test_package.h"

namespace Vantorel::Packages {
namespace {

using Testing::FileHookFixture;
using Testing::ReadText;
using Testing::TempFolder;
using Testing::WritePackageFolder;
using Testing::WriteText;
namespace fs = std::filesystem;

constexpr std::string_view kServer = "127.0.0.1:7777";

class PackageCacheTest : public FileHookFixture {
 protected:
  // A store folder with the given write time, `age` seconds in the past.
  fs::path MakeVersion(std::string_view hash16, int age) {
    const fs::path folder = cache_.StoreFolder("pkg", hash16);
    fs::create_directories(folder);
    // Set after the folder is made, since making it gives it the present time. ListVersions sorts
    // on this value, so the tests choose the order by age and need no waiting.
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::seconds(age));
    return folder;
  }

  TempFolder root_;
  // Must stay below root_, because members are built in the order they are declared and this one
  // takes its path.
  PackageCache cache_{root_.Path()};
};

TEST(ServerFolderName, MapsTheServerIdToOneSafeFolderName) {
  // The bytes are mapped first and the leading dot after: "../../x" becomes ".._.._x" and then
  // "_._.._x". Dots further in stay, so ".." gives "_.".
  const std::pair<std::string, std::string> cases[] = {
      {"127.0.0.1:7777", "127.0.0.1_7777"},
      {"Play.Example-1.net:1", "_lay._xample-1.net_1"},
      {"", "default"},
      {std::string(70, 'a'), std::string(64, 'a')},
      {"..", "_."},
      {".", "_"},
      {"../../x", "_._.._x"},
      {"a/b\\c", "a_b_c"},
  };
  for (const auto& [id, folder] : cases) EXPECT_EQ(PackageCache::ServerFolderName(id), folder) << id;
}

TEST_F(PackageCacheTest, LaysOutFloorsStoreAndPartial) {
  EXPECT_EQ(cache_.FloorPath(kServer, "ui"), root_ / "floors" / "127.0.0.1_7777" / "ui.txt");
  EXPECT_EQ(cache_.FloorPath("", "ui"), root_ / "floors" / "default" / "ui.txt");
  EXPECT_EQ(cache_.StoreFolder("ui", "0123456789abcdef"), root_ / "store" / "ui" / "0123456789abcdef");
  EXPECT_EQ(cache_.PartialPath("ui", "0123456789abcdef"), root_ / "partial" / "ui" / "0123456789abcdef");
}

TEST_F(PackageCacheTest, ReadsFloorsLeniently) {
  // Digits are read up to the first other byte, so a line end does no harm and "x12" gives 0. The
  // 16-digit value is still read and held at 4294967295, while one byte more makes the file too
  // long to be read.
  const std::pair<std::string, std::uint32_t> cases[] = {
      {"12", 12},
      {"12\n", 12},
      {"0", 0},
      {"x12", 0},
      {"", 0},
      {"99999999999", 4294967295u},
      {"4294967295", 4294967295u},
      {"1234567890123456", 4294967295u},
      {"12345678901234567", 0},  // 17 bytes: over the limit of the file
  };
  EXPECT_EQ(cache_.ReadFloor(kServer, "pkg"), 0u);
  fs::create_directories(cache_.FloorPath(kServer, "pkg").parent_path());
  for (const auto& [content, floor] : cases) {
    WriteText(cache_.FloorPath(kServer, "pkg"), content);
    EXPECT_EQ(cache_.ReadFloor(kServer, "pkg"), floor) << content;
  }
}

TEST_F(PackageCacheTest, FloorsOnlyRiseAndSurviveARestart) {
  EXPECT_TRUE(cache_.WriteFloor(kServer, "pkg", 5));
  EXPECT_TRUE(cache_.WriteFloor(kServer, "pkg", 3));
  EXPECT_EQ(ReadText(cache_.FloorPath(kServer, "pkg")), "5");
  EXPECT_TRUE(cache_.WriteFloor(kServer, "pkg", 7));
  // A second object on the same root stands for a restart. It sees the floor because the value
  // lives in the file, not in the object. Another server or another package has its own floor.
  const PackageCache restarted(root_.Path());
  EXPECT_EQ(restarted.ReadFloor(kServer, "pkg"), 7u);
  EXPECT_EQ(restarted.ReadFloor("10.0.0.1:7777", "pkg"), 0u);
  EXPECT_EQ(restarted.ReadFloor(kServer, "other"), 0u);
}

TEST_F(PackageCacheTest, AnOverlongFloorFileIsOverwrittenByTheNextFloor) {
  fs::create_directories(cache_.FloorPath(kServer, "pkg").parent_path());
  // Seventeen bytes are over the read limit, so this counts as 0 and even version 1 is a rise.
  // Read as a number, it would be held at the highest floor and no write would follow.
  WriteText(cache_.FloorPath(kServer, "pkg"), std::string(17, '9'));
  EXPECT_TRUE(cache_.WriteFloor(kServer, "pkg", 1));
  EXPECT_EQ(ReadText(cache_.FloorPath(kServer, "pkg")), "1");
}

TEST_F(PackageCacheTest, AFailedFloorWriteIsReportedAndKeepsTheOldFloor) {
  ASSERT_TRUE(cache_.WriteFloor(kServer, "pkg", 2));
  // Returning false makes that operation fail. The new floor reaches the temporary file and fails
  // just at the rename, so the old file must be untouched.
  SetFileOperationHook([](FileOperation op, const fs::path&) { return op != FileOperation::Rename; });
  EXPECT_FALSE(cache_.WriteFloor(kServer, "pkg", 3));
  SetFileOperationHook({});
  EXPECT_EQ(cache_.ReadFloor(kServer, "pkg"), 2u);
}

TEST_F(PackageCacheTest, ListsInstalledVersionsNewestFirst) {
  MakeVersion("aaaaaaaaaaaaaaaa", 30);
  MakeVersion("bbbbbbbbbbbbbbbb", 10);
  MakeVersion("cccccccccccccccc", 20);
  MakeVersion("dddddddddddddddd", 5);
  // This name has 16 characters, so its characters and not its length rule it out, as with the
  // upper-case name below. Both are newer than the expected entries and would come first if they
  // were let in.
  MakeVersion("not-a-hash-name!", 1);
  MakeVersion("ABCDEFABCDEFABCD", 1);
  // A file and a link are no versions, even with proper hash names. The link leads to a folder
  // that is listed itself, so following it would count that version twice.
  WriteText(cache_.StoreFolder("pkg", "eeeeeeeeeeeeeeee"), "a file, not a version");
  fs::create_directory_symlink(cache_.StoreFolder("pkg", "aaaaaaaaaaaaaaaa"),
                               cache_.StoreFolder("pkg", "ffffffffffffffff"));
  const std::vector<fs::path> expected = {
      cache_.StoreFolder("pkg", "bbbbbbbbbbbbbbbb"),
      cache_.StoreFolder("pkg", "cccccccccccccccc"),
      cache_.StoreFolder("pkg", "aaaaaaaaaaaaaaaa"),
  };
  EXPECT_EQ(cache_.ListVersions("pkg", "dddddddddddddddd"), expected);
  EXPECT_TRUE(cache_.ListVersions("none", "").empty());
}

TEST_F(PackageCacheTest, PrunesToTheReadyVersionAndTheNewestOthers) {
  struct Case {
    std::uint64_t keep;
    std::vector<std::string> left;
  };
  // The number includes the version just made ready: 3 leaves it and the two newest others, so the
  // 30-second folder goes. 0 acts like 1, and 9 is more than there are, so no version goes.
  const Case cases[] = {
      {3, {"aaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbb", "cccccccccccccccc"}},
      {1, {"aaaaaaaaaaaaaaaa"}},
      {0, {"aaaaaaaaaaaaaaaa"}},
      {9, {"aaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbb", "cccccccccccccccc", "dddddddddddddddd"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_ / "store");
    fs::remove_all(root_ / "partial");
    MakeVersion("aaaaaaaaaaaaaaaa", 1);  // the one just made ready
    MakeVersion("bbbbbbbbbbbbbbbb", 10);
    MakeVersion("cccccccccccccccc", 20);
    MakeVersion("dddddddddddddddd", 30);
    // Not a hash name, so Prune neither counts nor removes it, though it is the oldest.
    MakeVersion("keep-this-folder", 40);
    fs::create_directories(cache_.PartialPath("pkg", "aaaaaaaaaaaaaaaa"));
    fs::create_directories(cache_.PartialPath("pkg", "eeeeeeeeeeeeeeee"));
    cache_.Prune("pkg", "aaaaaaaaaaaaaaaa", c.keep);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root_ / "store" / "pkg")) {
      if (entry.path().filename() != "keep-this-folder") left.push_back(entry.path().filename());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << c.keep;
    EXPECT_TRUE(fs::exists(cache_.StoreFolder("pkg", "keep-this-folder")));
    EXPECT_TRUE(fs::exists(cache_.PartialPath("pkg", "aaaaaaaaaaaaaaaa")));
    EXPECT_FALSE(fs::exists(cache_.PartialPath("pkg", "eeeeeeeeeeeeeeee")));
  }
}

TEST_F(PackageCacheTest, TouchMakesAVersionTheNewest) {
  MakeVersion("aaaaaaaaaaaaaaaa", 100);
  MakeVersion("bbbbbbbbbbbbbbbb", 50);
  cache_.Touch("pkg", "aaaaaaaaaaaaaaaa");
  EXPECT_EQ(cache_.ListVersions("pkg", "").front(), cache_.StoreFolder("pkg", "aaaaaaaaaaaaaaaa"));
}

TEST_F(PackageCacheTest, InstallMovesThePartialFolderIntoTheStore) {
  const fs::path partial = cache_.PartialPath("pkg", "aaaaaaaaaaaaaaaa");
  fs::create_directories(partial / "sub");
  WriteText(partial / "sub" / "new.txt", "new");
  const fs::path store = cache_.StoreFolder("pkg", "aaaaaaaaaaaaaaaa");
  // The target already holds another copy. old.txt must be gone afterwards, which shows that the
  // folder is replaced and not merged.
  fs::create_directories(store);
  WriteText(store / "old.txt", "old");
  std::string error;
  ASSERT_TRUE(cache_.Install("pkg", "aaaaaaaaaaaaaaaa", error)) << error;
  EXPECT_EQ(ReadText(store / "sub" / "new.txt"), "new");
  EXPECT_FALSE(fs::exists(store / "old.txt"));
  EXPECT_FALSE(fs::exists(partial));
}

TEST_F(PackageCacheTest, InstallReplacesALinkWithoutTouchingItsTarget) {
  fs::create_directories(root_ / "elsewhere");
  WriteText(root_ / "elsewhere" / "keep.txt", "keep");
  fs::create_directories(root_ / "store");
  // The package's store folder is a link to another folder. If the link were not removed first,
  // the version would be moved into elsewhere.
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "store" / "pkg");
  fs::create_directories(cache_.PartialPath("pkg", "aaaaaaaaaaaaaaaa"));
  std::string error;
  ASSERT_TRUE(cache_.Install("pkg", "aaaaaaaaaaaaaaaa", error)) << error;
  EXPECT_FALSE(fs::is_symlink(root_ / "store" / "pkg"));
  EXPECT_TRUE(fs::is_directory(cache_.StoreFolder("pkg", "aaaaaaaaaaaaaaaa")));
  EXPECT_EQ(ReadText(root_ / "elsewhere" / "keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "aaaaaaaaaaaaaaaa"));
}

TEST_F(PackageCacheTest, InstallReportsWhyItFailed) {
  std::string error;
  // There is no partial folder and no target, so the rename is what fails. The later call finds a
  // target and stops earlier, at its removal.
  EXPECT_FALSE(cache_.Install("pkg", "aaaaaaaaaaaaaaaa", error));
  EXPECT_EQ(error, "cannot move the package into the cache: The system cannot find the path specified.");
  fs::create_directories(cache_.StoreFolder("pkg", "aaaaaaaaaaaaaaaa"));
  SetFileOperationHook([](FileOperation op, const fs::path&) { return op != FileOperation::Remove; });
  EXPECT_FALSE(cache_.Install("pkg", "aaaaaaaaaaaaaaaa", error));
  EXPECT_EQ(error, "cannot replace the cached version: Input/output error");
}

// A verified package folder and the way to break it.
class VerifyCachedTest : public PackageCacheTest {
 protected:
  void SetUp() override {
    package_ = Testing::BuildPackage(
        {"pkg", 4, PackageType::Data, 0, {{"a.txt", "alpha"}, {"d/b.json", "{}"}, {"z.bin", ""}}},
        Testing::TestKey());
    WritePackageFolder(package_, folder_);
  }

  // Passes the true manifest hash, so an edited manifest fails on the hash before its signature is
  // looked at.
  bool Verify(std::string& error) {
    Manifest manifest;
    return PackageCache::VerifyCached(folder_, keys_, package_.listing.manifestHash, manifest, error);
  }

  Testing::ServedPackage package_;
  fs::path folder_ = root_ / "pkgfolder";
  std::vector<PublicKey> keys_ = {Testing::TestKey().Public()};
};

TEST_F(VerifyCachedTest, AcceptsAnIntactPackageAndIgnoresExtraFiles) {
  // Files the manifest doesn't list are not looked at. With no expected hash given, the signature
  // alone vouches for the manifest.
  WriteText(folder_ / "extra.txt", "not listed");
  Manifest manifest;
  std::string error;
  ASSERT_TRUE(PackageCache::VerifyCached(folder_, keys_, std::nullopt, manifest, error)) << error;
  EXPECT_EQ(manifest.name, "pkg");
  EXPECT_EQ(manifest.files.size(), 3u);
}

TEST_F(VerifyCachedTest, RefusesEveryKindOfDamageWithItsReason) {
  struct Case {
    std::string what;
    std::function<void(const fs::path&)> damage;
    std::string error;
  };
  // The reason tells which check stopped the case. A signature of 65 bytes is over the read limit
  // and counts as missing, while 63 bytes are read and then fail as a signature. "alphaX" differs
  // from "alpha" in size; "alphA" has the same length, so only the hash can tell. The linked file
  // and folder hold the right content and are refused even so.
  const Case cases[] = {
      {"no manifest", [](const fs::path& f) { fs::remove(f / "manifest.vpkg"); },
       "manifest or signature is missing"},
      {"no signature", [](const fs::path& f) { fs::remove(f / "manifest.sig"); },
       "manifest or signature is missing"},
      {"signature of 65 bytes",
       [](const fs::path& f) { WriteText(f / "manifest.sig", ReadText(f / "manifest.sig") + "x"); },
       "manifest or signature is missing"},
      {"signature of 63 bytes",
       [](const fs::path& f) { WriteText(f / "manifest.sig", ReadText(f / "manifest.sig").substr(1)); },
       "signature does not match"},
      {"another manifest",
       [](const fs::path& f) { WriteText(f / "manifest.vpkg", ReadText(f / "manifest.vpkg") + "x"); },
       "manifest hash differs"},
      {"file missing", [](const fs::path& f) { fs::remove(f / "a.txt"); }, "file 'a.txt' is missing"},
      {"file is a folder",
       [](const fs::path& f) {
         fs::remove(f / "a.txt");
         fs::create_directory(f / "a.txt");
       },
       "file 'a.txt' is missing"},
      {"file is a link",
       [](const fs::path& f) {
         fs::rename(f / "a.txt", f / "real.txt");
         fs::create_symlink(f / "real.txt", f / "a.txt");
       },
       "file 'a.txt' is missing"},
      {"folder is a link",
       [](const fs::path& f) {
         fs::rename(f / "d", f / "real-d");
         fs::create_directory_symlink(f / "real-d", f / "d");
       },
       "file 'd/b.json' is missing"},
      {"file longer", [](const fs::path& f) { WriteText(f / "a.txt", "alphaX"); },
       "file 'a.txt': size differs from the manifest"},
      {"empty file filled", [](const fs::path& f) { WriteText(f / "z.bin", "x"); },
       "file 'z.bin': size differs from the manifest"},
      {"file changed", [](const fs::path& f) { WriteText(f / "a.txt", "alphA"); },
       "file 'a.txt': hash differs from the manifest"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    WritePackageFolder(package_, folder_);
    c.damage(folder_);
    std::string error;
    EXPECT_FALSE(Verify(error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST_F(VerifyCachedTest, RefusesAnUntrustedSigner) {
  keys_ = {Signing::SigningKey::Generate()->Public()};
  std::string error;
  EXPECT_FALSE(Verify(error));
  EXPECT_EQ(error, "signature does not match");
}

TEST_F(VerifyCachedTest, StopsWhenCancelled) {
  std::stop_source stop;
  // Requested before the call, so the check passes the manifest and signature and stops at the
  // first file. The reason must be the cancellation and not a hash mismatch.
  stop.request_stop();
  Manifest manifest;
  std::string error;
  EXPECT_FALSE(PackageCache::VerifyCached(folder_, keys_, std::nullopt, manifest, error,
                                          stop.get_token()));
  EXPECT_EQ(error, "cancelled");
}

TEST_F(PackageCacheTest, WriteFileAtomicFlushesBeforeItPublishes) {
  std::vector<std::pair<FileOperation, std::string>> seen;
  SetFileOperationHook([&](FileOperation op, const fs::path& path) {
    // A rename is reported with its source path, hence the temporary name in all four expected
    // entries.
    seen.emplace_back(op, path.filename().string());
    return true;
  });
  ASSERT_TRUE(PackageCache::WriteFileAtomic(root_ / "f.txt", AsBytes("new")));
  const std::vector<std::pair<FileOperation, std::string>> expected = {
      {FileOperation::OpenForWriting, "f.txt.tmp"},
      {FileOperation::Write, "f.txt.tmp"},
      {FileOperation::SyncFile, "f.txt.tmp"},
      {FileOperation::Rename, "f.txt.tmp"},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(ReadText(root_ / "f.txt"), "new");
}

TEST_F(PackageCacheTest, AFailedAtomicWriteLeavesTheOldContentAndNoTemporaryFile) {
  for (FileOperation failing : {FileOperation::OpenForWriting, FileOperation::Write,
                                FileOperation::SyncFile, FileOperation::Rename}) {
    WriteText(root_ / "f.txt", "old");
    // Removal is left working, so the cleanup after the failed step can be checked.
    SetFileOperationHook([&](FileOperation op, const fs::path&) { return op != failing; });
    EXPECT_FALSE(PackageCache::WriteFileAtomic(root_ / "f.txt", AsBytes("new")));
    SetFileOperationHook({});
    EXPECT_EQ(ReadText(root_ / "f.txt"), "old");
    EXPECT_FALSE(fs::exists(root_ / "f.txt.tmp"));
  }
}

TEST_F(PackageCacheTest, AnAtomicWriteFailsWhereItCannotWrite) {
  WriteText(root_ / "f.txt", "old");
  // A folder in the place of the temporary file makes the write fail. Further down, a file in the
  // place of the parent folder does the same.
  fs::create_directory(root_ / "f.txt.tmp");
  EXPECT_FALSE(PackageCache::WriteFileAtomic(root_ / "f.txt", AsBytes("new")));
  EXPECT_EQ(ReadText(root_ / "f.txt"), "old");
  WriteText(root_ / "parent", "a file");
  EXPECT_FALSE(PackageCache::WriteFileAtomic(root_ / "parent" / "f.txt", AsBytes("new")));
}

TEST_F(PackageCacheTest, AWriterKilledAtAnyPointLeavesTheOldOrTheNewContent) {
  // The two contents differ in letter and length, so a mix or a cut-off write equals neither.
  const std::string before(100000, 'o');
  const std::string after(150000, 'n');
  int operations = 0;
  // Round n kills the writer at its n-th operation. Rounds 1 to 4 are killed; in round 5 no
  // operation is left to hit, so the writer finishes and the loop ends with the count at 4. A
  // leftover f.txt.tmp doesn't disturb the next round, because it is opened with truncation.
  for (int n = 1;; ++n) {
    WriteText(root_ / "f.txt", before);
    const auto end = Testing::RunKilledAtOperation(
        n, [&] { PackageCache::WriteFileAtomic(root_ / "f.txt", AsBytes(after)); });
    ASSERT_NE(end, Testing::ChildEnd::Failed);
    const std::string content = ReadText(root_ / "f.txt");
    EXPECT_TRUE(content == before || content == after) << "killed at operation " << n;
    if (end == Testing::ChildEnd::Finished) {
      EXPECT_EQ(content, after);
      break;
    }
    ++operations;
  }
  EXPECT_EQ(operations, 4);  // open, write, flush, the write-through rename
}

}  // namespace
}  // namespace Vantorel::Packages
