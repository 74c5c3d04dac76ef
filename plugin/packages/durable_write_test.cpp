/*
 * Exercises the durable file operations in a temporary folder and checks both the content left
 * behind and, through the hook, which operations ran and in what order. A hook that returns true
 * only records; one that returns false makes the operation fail before anything is changed.
 * `RenameDurably` and `RemoveTree` return an error code, which is true on failure, so EXPECT_FALSE
 * means success for them.
 */
#include "plugin/packages/durable_write.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/packages/file_hook_fixture.h"
#include "tests/packages/test_package.h"

namespace Vantorel::Packages {
namespace {

using Testing::FileHookFixture;
using Testing::ReadText;
using Testing::TempFolder;
using Testing::WriteText;
namespace fs = std::filesystem;

class DurableWriteTest : public FileHookFixture {
 protected:
  TempFolder folder_;
};

TEST_F(DurableWriteTest, OutputFileTruncatesOrAppends) {
  OutputFile file;
  ASSERT_TRUE(file.Open(folder_ / "f.txt", OutputFile::Mode::Truncate));
  ASSERT_TRUE(file.Write(AsBytes("abc")));
  ASSERT_TRUE(file.SyncAndClose());
  // Append keeps the three bytes already there; after "de" the file holds five.
  ASSERT_TRUE(file.Open(folder_ / "f.txt", OutputFile::Mode::Append));
  ASSERT_TRUE(file.Write(AsBytes("de")));
  file.Close();
  EXPECT_EQ(ReadText(folder_ / "f.txt"), "abcde");
  // Opening in Truncate mode alone empties the file, with no write needed.
  ASSERT_TRUE(file.Open(folder_ / "f.txt", OutputFile::Mode::Truncate));
  file.Close();
  EXPECT_EQ(ReadText(folder_ / "f.txt"), "");
}

TEST_F(DurableWriteTest, OutputFileNeverWritesThroughALink) {
  WriteText(folder_ / "target.txt", "keep");
  fs::create_symlink(folder_ / "target.txt", folder_ / "link.txt");
  OutputFile file;
  EXPECT_FALSE(file.Open(folder_ / "link.txt", OutputFile::Mode::Truncate));
  EXPECT_FALSE(file.Open(folder_ / "link.txt", OutputFile::Mode::Append));
  // The refused open left the object closed, so the write fails before reaching any file.
  EXPECT_FALSE(file.Write(AsBytes("x")));
  EXPECT_EQ(ReadText(folder_ / "target.txt"), "keep");
}

TEST_F(DurableWriteTest, CreateFoldersMakesTheWholeChainAndRecordsEachFolder) {
  std::vector<std::pair<FileOperation, fs::path>> seen;
  SetFileOperationHook([&](FileOperation op, const fs::path& path) {
    seen.emplace_back(op, path);
    return true;
  });
  // The temporary folder exists and is skipped, so four calls remain: each new folder is followed
  // by a flush of its parent, and `b` is not created before `a` is recorded.
  ASSERT_TRUE(CreateFolders(folder_ / "a" / "b"));
  EXPECT_TRUE(fs::is_directory(folder_ / "a" / "b"));
  const std::vector<std::pair<FileOperation, fs::path>> expected = {
      {FileOperation::CreateFolder, folder_ / "a"},
      {FileOperation::SyncFolder, folder_.Path()},
      {FileOperation::CreateFolder, folder_ / "a" / "b"},
      {FileOperation::SyncFolder, folder_ / "a"},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(CreateFolders(folder_ / "a" / "b"));
  WriteText(folder_ / "file", "x");
  // `file` is not a folder, so creating one in its place is tried and fails; `c` is never reached.
  EXPECT_FALSE(CreateFolders(folder_ / "file" / "c"));
}

// The rename itself reaches the disk in both folders before it returns: one operation.
TEST_F(DurableWriteTest, RenameReplacesAFileInOneDurableStep) {
  fs::create_directories(folder_ / "from");
  WriteText(folder_ / "from" / "new.txt", "new");
  WriteText(folder_ / "old.txt", "old");
  std::vector<FileOperation> seen;
  SetFileOperationHook([&](FileOperation op, const fs::path&) {
    seen.push_back(op);
    return true;
  });
  EXPECT_FALSE(RenameDurably(folder_ / "from" / "new.txt", folder_ / "old.txt"));
  EXPECT_EQ(ReadText(folder_ / "old.txt"), "new");
  EXPECT_EQ(seen, (std::vector<FileOperation>{FileOperation::Rename}));
  EXPECT_TRUE(RenameDurably(folder_ / "missing.txt", folder_ / "x.txt"));
}

TEST_F(DurableWriteTest, RemoveTreeRemovesALinkButNotItsTarget) {
  fs::create_directories(folder_ / "outside");
  WriteText(folder_ / "outside" / "keep.txt", "keep");
  fs::create_directories(folder_ / "tree");
  // `outside` lies beside the tree, so only following the link could delete keep.txt.
  fs::create_directory_symlink(folder_ / "outside", folder_ / "tree" / "link");
  EXPECT_FALSE(RemoveTree(folder_ / "tree"));
  EXPECT_FALSE(fs::exists(folder_ / "tree"));
  EXPECT_EQ(ReadText(folder_ / "outside" / "keep.txt"), "keep");
}

TEST_F(DurableWriteTest, CopyFileDurablyCopiesRegularFilesOnly) {
  // More than one buffer: 262144 bytes, then 37856 if the reads are full.
  WriteText(folder_ / "a.txt", std::string(300000, 'q'));
  ASSERT_TRUE(CopyFileDurably(folder_ / "a.txt", folder_ / "b.txt", {}));
  EXPECT_EQ(ReadText(folder_ / "b.txt"), std::string(300000, 'q'));
  fs::create_symlink(folder_ / "a.txt", folder_ / "link.txt");
  EXPECT_FALSE(CopyFileDurably(folder_ / "link.txt", folder_ / "c.txt", {}));
  std::stop_source stop;
  stop.request_stop();
  // Cancelled beforehand, the copy loop is never entered, so the end of the source is not reached
  // and the result is false.
  EXPECT_FALSE(CopyFileDurably(folder_ / "a.txt", folder_ / "d.txt", stop.get_token()));
}

TEST_F(DurableWriteTest, TheHookCanFailEveryOperation) {
  SetFileOperationHook([](FileOperation, const fs::path&) { return false; });
  OutputFile file;
  EXPECT_FALSE(file.Open(folder_ / "f.txt", OutputFile::Mode::Truncate));
  EXPECT_FALSE(fs::exists(folder_ / "f.txt"));
  EXPECT_FALSE(CreateFolders(folder_ / "x"));
  EXPECT_FALSE(fs::exists(folder_ / "x"));
  // The refusal comes before `remove_all`, so the whole temporary folder must survive.
  EXPECT_TRUE(RemoveTree(folder_.Path()));
  EXPECT_TRUE(fs::exists(folder_.Path()));
}

}  // namespace
}  // namespace Vantorel::Packages
