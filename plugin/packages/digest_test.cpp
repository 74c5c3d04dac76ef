/*
 * Checks the in-memory digest against known values, then uses it as the reference for the streamed
 * file digest. The file tests cover lengths around the block size, a large file, paths that must
 * be refused and cancellation.
 */
#include "plugin/packages/digest.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "plugin/packages/ascii.h"
#include "tests/packages/test_package.h"

namespace Vantorel::Packages {
namespace {

using Testing::TempFolder;
using Testing::WriteText;
namespace fs = std::filesystem;

// Without `i / 7` the bytes would repeat every 256, so all full blocks of 262144 bytes would be
// identical and a block hashed out of order could go unnoticed.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

TEST(Sha256, GivesTheKnownAnswers) {
  EXPECT_EQ(ToHex(*Sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(ToHex(*Sha256(AsBytes("abc"))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256File, StreamsEverySizeAroundTheBlockEdges) {
  TempFolder folder;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kHashBlockBytes - 1, kHashBlockBytes,
                           kHashBlockBytes + 1, 3 * kHashBlockBytes + 17}) {
    const std::string content = Pattern(size);
    WriteText(folder / "f.bin", content);
    Sha256Digest digest{};
    // Starts at a wrong value so that a length left unset shows, even for the empty file.
    std::uint64_t length = 99;
    ASSERT_TRUE(Sha256File(folder / "f.bin", digest, length)) << size;
    EXPECT_EQ(length, size);
    EXPECT_EQ(digest, *Sha256(AsBytes(content))) << size;
  }
}

TEST(Sha256File, SeesTheLastByteOfALargeFile) {
  TempFolder folder;
  std::string content = Pattern(32 << 20);
  WriteText(folder / "big.bin", content);
  Sha256Digest before{};
  std::uint64_t size = 0;
  ASSERT_TRUE(Sha256File(folder / "big.bin", before, size));
  // One flipped bit in the last byte, at the end of the 128th block, must change the digest.
  content.back() ^= 1;
  WriteText(folder / "big.bin", content);
  Sha256Digest after{};
  ASSERT_TRUE(Sha256File(folder / "big.bin", after, size));
  EXPECT_NE(before, after);
  EXPECT_EQ(after, *Sha256(AsBytes(content)));
}

TEST(Sha256File, FailsForWhatIsNotARegularFile) {
  TempFolder folder;
  WriteText(folder / "real.txt", "content");
  fs::create_symlink(folder / "real.txt", folder / "link.txt");
  fs::create_directory(folder / "dir");
  Sha256Digest digest{};
  std::uint64_t size = 0;
  EXPECT_FALSE(Sha256File(folder / "missing.txt", digest, size));
  EXPECT_FALSE(Sha256File(folder / "link.txt", digest, size));
  EXPECT_FALSE(Sha256File(folder / "dir", digest, size));
  // The real file succeeds, so the refusals above come from the paths and not from hashing.
  EXPECT_TRUE(Sha256File(folder / "real.txt", digest, size));
}

TEST(Sha256File, StopsWhenCancelled) {
  TempFolder folder;
  WriteText(folder / "f.bin", Pattern(kHashBlockBytes * 2));
  std::stop_source stop;
  // Requested before the call, so the check ahead of the first read already ends it.
  stop.request_stop();
  Sha256Digest digest{};
  std::uint64_t size = 0;
  EXPECT_FALSE(Sha256File(folder / "f.bin", digest, size, stop.get_token()));
}

}  // namespace
}  // namespace Vantorel::Packages
