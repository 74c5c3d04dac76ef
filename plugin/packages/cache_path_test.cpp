/*
 * Checks the path rules with POSIX paths and Windows-style texts, and the link functions with real
 * folders and symlinks in a temporary folder. The Windows forms are tested as plain UTF-16 text,
 * so they need no Windows system.
 */
#include "plugin/packages/cache_path.h"

#include <gtest/gtest.h>

#include "tests/packages/test_package.h"

namespace Vantorel::Packages {
namespace {

using Testing::TempFolder;
using Testing::WriteText;
namespace fs = std::filesystem;

TEST(JoinPath, AppendsEachSegmentBelowTheRoot) {
  EXPECT_EQ(JoinPath("/cache/store", "a/b/c.txt"), fs::path("/cache/store/a/b/c.txt"));
  EXPECT_EQ(JoinPath("/cache/store/", "c.txt"), fs::path("/cache/store/c.txt"));
  // A relative root stays relative; joining does not make it absolute.
  EXPECT_EQ(JoinPath("root", "x.json").native(), "root/x.json");
}

TEST(LongPathForm, LiftsTheShortLimitOfWindowsPaths) {
  EXPECT_EQ(LongPathForm(u"C:\\Games\\Cyberpunk 2077"), u"\\\\?\\C:\\Games\\Cyberpunk 2077");
  EXPECT_EQ(LongPathForm(u"\\\\nas\\games\\cp"), u"\\\\?\\UNC\\nas\\games\\cp");
  // A text already in the long form must not get the prefix twice.
  EXPECT_EQ(LongPathForm(u"\\\\?\\C:\\x"), u"\\\\?\\C:\\x");
  EXPECT_EQ(LongPathForm(u"relative\\x"), u"relative\\x");
  EXPECT_EQ(LongPathForm(u"/home/user"), u"/home/user");
}

TEST(FitsCachePathLimit, AdmitsTheDefaultStoreInstallOfTheGame) {
  // The game's default place in a store library, with a long package name.
  const fs::path steam =
      "\\\\?\\C:\\Program Files (x86)\\Steam\\steamapps\\common\\Cyberpunk 2077\\red4ext\\plugins\\"
      "VantorelMP\\packages\\partial\\abcdefghijklmnopqrstuvwxyz012345\\0123456789abcdef";
  // The folder and the reserve together exceed 247 units, yet fit the limit of 32000 used below.
  EXPECT_GT(Utf16Length(steam) + kPartialPathReserve, 247u);
  EXPECT_TRUE(FitsCachePathLimit(steam, 32000));
  // The reserve is 126, so 31874 units are the longest folder that fits and 31875 is one too many.
  EXPECT_FALSE(FitsCachePathLimit(fs::path(std::string(32000 - kPartialPathReserve + 1, 'x')), 32000));
  EXPECT_TRUE(FitsCachePathLimit(fs::path(std::string(32000 - kPartialPathReserve, 'x')), 32000));
}

TEST(Utf16Length, CountsUtf16Units) {
  EXPECT_EQ(Utf16Length(fs::path("abc")), 3u);
  // Five bytes, but only C3 and E2 are lead bytes, so the count is 2.
  EXPECT_EQ(Utf16Length(fs::path("\xC3\xA4\xE2\x82\xAC")), 2u);  // two characters of the BMP
  EXPECT_EQ(Utf16Length(fs::path("\xF0\x9F\x98\x80")), 2u);      // a surrogate pair
}

TEST(CacheRootPath, IsAbsolute) {
  EXPECT_TRUE(CacheRootPath("relative/cache").is_absolute());
  EXPECT_EQ(CacheRootPath("/a/./b/../c"), fs::path("/a/c"));
}

// The root is reached through the link "linked", which must not count, while "b" is a link inside
// the root.
TEST(HasLinkBelow, LooksOnlyBelowTheRoot) {
  TempFolder folder;
  fs::create_directories(folder / "real" / "root" / "a");
  fs::create_directory_symlink(folder / "real", folder / "linked");
  fs::create_directory_symlink(folder / "real" / "root" / "a", folder / "real" / "root" / "b");
  const fs::path root = folder / "linked" / "root";  // a link above the root is fine
  EXPECT_FALSE(HasLinkBelow(root, root / "a" / "x.txt"));
  EXPECT_TRUE(HasLinkBelow(root, root / "b" / "x.txt"));
  // The target itself is checked too, not only the folders above it.
  EXPECT_TRUE(HasLinkBelow(root, root / "b"));
  // A target outside the root has no components below it, so the answer is false.
  EXPECT_FALSE(HasLinkBelow(root, folder / "elsewhere"));
}

TEST(RemoveLinksBelow, RemovesTheLinksOnTheWayAndNothingElse) {
  TempFolder folder;
  fs::create_directories(folder / "outside");
  WriteText(folder / "outside" / "keep.txt", "keep");
  fs::create_directories(folder / "root" / "a");
  WriteText(folder / "root" / "a" / "file.txt", "stays");
  fs::create_directory_symlink(folder / "outside", folder / "root" / "a" / "b");
  // c.txt does not exist, and its parent "b" is the link to remove; a missing target must not
  // disturb the walk.
  RemoveLinksBelow(folder / "root", folder / "root" / "a" / "b" / "c.txt");
  // Asks about the link itself, so a link left in place would be seen whatever it points to.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "root" / "a" / "b")));
  EXPECT_TRUE(fs::exists(folder / "root" / "a" / "file.txt"));
  // The link must go without the removal reaching into the folder it points to.
  EXPECT_TRUE(fs::exists(folder / "outside" / "keep.txt"));
}

}  // namespace
}  // namespace Vantorel::Packages
