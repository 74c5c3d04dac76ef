/*
 * Tests key handling, manifest building and package writing against real files in a temporary
 * folder. The fixture lays out a small valid source folder, and each test either packs it or first
 * adds something that must be refused. Finished packages and signatures are checked with the
 * package cache's and signature code's own verification, so signer and verifier are held to the
 * same format.
 */
#include "tools/pkgsign/package_signer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "plugin/packages/package_cache.h"
#include "plugin/packages/signature.h"
#include "tests/packages/test_package.h"

namespace Vantorel::Packages::Signing {
namespace {

using Testing::ReadText;
using Testing::TempFolder;
using Testing::WriteText;
namespace fs = std::filesystem;

// The names mix upper and lower case and one file sits in a subfolder, so that sorting and
// relative paths both show in the manifest.
class PackageSignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(source_ / "js");
    WriteText(source_ / "index.html", "<html>");
    WriteText(source_ / "js" / "app.js", "run()");
    WriteText(source_ / "Logo.PNG", "png");
  }

  TempFolder folder_;
  fs::path source_ = folder_ / "source";
  PackageIdentity identity_{"ui", 3, PackageType::Ui, 1};
};

TEST_F(PackageSignerTest, BuildsTheManifestInByteOrder) {
  Manifest manifest;
  std::string error;
  ASSERT_TRUE(BuildManifest(source_, identity_, manifest, error)) << error;
  ASSERT_EQ(manifest.files.size(), 3u);
  // Uppercase letters have lower byte values than lowercase ones: 'L' is 76 and 'i' is 105.
  EXPECT_EQ(manifest.files[0].path, "Logo.PNG");
  EXPECT_EQ(manifest.files[1].path, "index.html");
  EXPECT_EQ(manifest.files[2].path, "js/app.js");
  // The lengths of "<html>", "run()" and "png", 14 in all.
  EXPECT_EQ(manifest.totalSize, 6u + 5u + 3u);
  EXPECT_EQ(manifest.name, "ui");
  EXPECT_EQ(manifest.api, 1u);
}

TEST_F(PackageSignerTest, RefusesWhatAPackageCannotHold) {
  struct Case {
    std::string what;
    std::function<void(const fs::path&)> add;
    std::string error;
  };
  // Each error is compared in full, so these texts must follow any change of wording in the
  // manifest rules. In the last case INDEX.html sorts before index.html, so the second of the two
  // is named as the duplicate. That case needs a file system that tells upper from lower case.
  const Case cases[] = {
      {"link", [](const fs::path& s) { fs::create_symlink(s / "index.html", s / "link.html"); },
       "file 'link.html' is a link or a special file"},
      {"script in a ui package", [](const fs::path& s) { WriteText(s / "main.lua", ""); },
       "file 'main.lua': extension is not allowed for this package type"},
      {"name with a space", [](const fs::path& s) { WriteText(s / "a b.css", ""); },
       "file 'a b.css': forbidden character"},
      {"case twin", [](const fs::path& s) { WriteText(s / "INDEX.html", ""); },
       "file 'index.html': duplicate path"},
  };
  for (const Case& c : cases) {
    // The folder is emptied and laid out afresh, or the file added by one case would cause the
    // refusal in the next.
    fs::remove_all(source_);
    SetUp();
    c.add(source_);
    Manifest manifest;
    std::string error;
    EXPECT_FALSE(BuildManifest(source_, identity_, manifest, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  Manifest manifest;
  std::string error;
  // Here the directory iterator itself fails to open, so the loop over files never runs and the
  // listing error is reported.
  EXPECT_FALSE(BuildManifest(folder_ / "missing", identity_, manifest, error));
  EXPECT_NE(error.find("cannot list"), std::string::npos) << error;
}

TEST_F(PackageSignerTest, WritesAPackageTheCacheAccepts) {
  const SigningKey key = *SigningKey::Generate();
  std::string error;
  ASSERT_TRUE(WritePackage(source_, identity_, key, folder_ / "out", error)) << error;
  Manifest manifest;
  // Passes only if the manifest, its signature and the copied files agree. The manifest is filled
  // from what was written, which makes the version check below a round trip.
  ASSERT_TRUE(PackageCache::VerifyCached(folder_ / "out", {key.Public()}, std::nullopt, manifest, error))
      << error;
  EXPECT_EQ(ReadText(folder_ / "out" / "js" / "app.js"), "run()");
  EXPECT_EQ(manifest.version, 3u);
}

TEST_F(PackageSignerTest, NeverWritesIntoAFolderThatHoldsSomething) {
  const SigningKey key = *SigningKey::Generate();
  fs::create_directories(folder_ / "out");
  WriteText(folder_ / "out" / "old.txt", "old");
  std::string error;
  EXPECT_FALSE(WritePackage(source_, identity_, key, folder_ / "out", error));
  EXPECT_NE(error.find("is not empty"), std::string::npos) << error;
  // The refusal has to come before the first write, so that the old content does not get mixed
  // with a package.
  EXPECT_FALSE(fs::exists(folder_ / "out" / "manifest.vpkg"));
}

TEST_F(PackageSignerTest, KeysSurviveBeingSavedAndLoaded) {
  const SigningKey key = *SigningKey::Generate();
  std::string error;
  ASSERT_TRUE(key.Save(folder_ / "key.pem", error)) << error;
  struct stat info{};
  ASSERT_EQ(::stat((folder_ / "key.pem").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto loaded = SigningKey::Load(folder_ / "key.pem", error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->Public(), key.Public());
  // Signing with the loaded key and verifying with the first one's public half shows that the
  // private half survived too.
  const Bytes signature = loaded->Sign(AsBytes("manifest"));
  EXPECT_TRUE(VerifySignature({key.Public()}, AsBytes("manifest"), signature));

  // Junk opens but fails to parse as PEM, while the missing file already fails at the open. Both
  // must give an empty optional.
  WriteText(folder_ / "junk.pem", "not a key");
  EXPECT_FALSE(SigningKey::Load(folder_ / "junk.pem", error));
  EXPECT_FALSE(SigningKey::Load(folder_ / "missing.pem", error));
}

}  // namespace
}  // namespace Vantorel::Packages::Signing
