/*
 * Checks the size limit of `ReadFileLimited` and its refusal of paths that are not regular files.
 */
#include "plugin/packages/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/packages/test_package.h"

namespace Vantorel::Packages {
namespace {

using Testing::TempFolder;
using Testing::WriteText;
namespace fs = std::filesystem;

TEST(ReadFileLimited, ReadsAFileUpToTheMaximum) {
  TempFolder folder;
  WriteText(folder / "f.txt", "12345");
  // Old content shows that `out` is replaced, not appended to.
  Bytes out{9, 9};
  ASSERT_TRUE(ReadFileLimited(folder / "f.txt", 5, out));
  EXPECT_EQ(AsText(out), "12345");
  // The limit is inclusive: five bytes pass at 5 and fail at 4, which also clears `out`.
  EXPECT_FALSE(ReadFileLimited(folder / "f.txt", 4, out));
  EXPECT_TRUE(out.empty());
  WriteText(folder / "empty.txt", "");
  EXPECT_TRUE(ReadFileLimited(folder / "empty.txt", 0, out));
}

TEST(ReadFileLimited, ReadsOnlyRegularFilesThemselves) {
  TempFolder folder;
  WriteText(folder / "real.txt", "x");
  fs::create_symlink(folder / "real.txt", folder / "link.txt");
  fs::create_directory(folder / "dir");
  // No one opens the other end, so waiting on this pipe would hang the test.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  Bytes out;
  EXPECT_FALSE(ReadFileLimited(folder / "missing.txt", 10, out));
  EXPECT_FALSE(ReadFileLimited(folder / "link.txt", 10, out));
  EXPECT_FALSE(ReadFileLimited(folder / "dir", 10, out));
  EXPECT_FALSE(ReadFileLimited(folder / "pipe", 10, out));  // and does not block
}

}  // namespace
}  // namespace Vantorel::Packages
