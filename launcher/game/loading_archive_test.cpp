/*
 * Checks the archive code at three levels: the hash, checksum and index reader alone, the exact
 * bytes of a built archive, and the whole run against a sandboxed game folder. Expected checksums
 * come from liblzma, so the code is not measured against itself. The fixture writes a source
 * archive, calls ensure_loading_archive and compares the JSON answer as well as the output file.
 * Failure tests change one property of a good source at a time, which ties each refusal to its
 * cause.
 */
#include "launcher/game/loading_archive.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <algorithm>
#include <set>

#include "launcher/game/archive_container.h"
#include "launcher/testing/rdar_fixture.h"
#include "launcher/testing/sandbox.h"

namespace {

using loading_archive::le32;
using loading_archive::le64;
using testing_support::placeholder_video;
using testing_support::Sandbox;

TEST(ArchiveContainerTest, CrcAndNameHashesAreTheStandardOnes) {
    // The published check value of CRC-64/XZ for these nine digits.
    EXPECT_EQ(loading_archive::crc64_xz("123456789"), 0x995DC9BBDF1939FAull);
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        // The factor is odd, so the low byte runs through all 256 values before it repeats.
        bytes += char((i * 7919) & 0xFF);
    }
    // Covers empty input, a single byte, the real index size and a longer run.
    for (std::size_t length : {0u, 1u, 16u, 1612u, 5000u}) {
        std::string_view part = std::string_view(bytes).substr(0, length);
        EXPECT_EQ(loading_archive::crc64_xz(part),
                  lzma_crc64(reinterpret_cast<const std::uint8_t*>(part.data()), part.size(), 0))
            << length << " bytes";
    }
    // Empty input leaves the FNV-1a starting value unchanged.
    EXPECT_EQ(loading_archive::fnv1a64(""), 0xCBF29CE484222325ull);
    EXPECT_EQ(loading_archive::fnv1a64("a"), 0xAF63DC4C8601EC8Cull);
    EXPECT_EQ(loading_archive::fnv1a64_path("BASE\\Movies\\X.bk2"), loading_archive::fnv1a64("base\\movies\\x.bk2"));
}

TEST(ArchiveContainerTest, IndexPositionsStayWithinTheBlock) {
    // Room for the 28-byte head and one 56-byte entry, with nothing left for a segment record.
    std::string index(28 + 56, '\0');
    testing_support::put_le(index, 16, 1, 4);
    // Opening checks the room for the entries only; a missing segment record shows up when it is
    // asked for.
    ASSERT_TRUE(loading_archive::RdarIndex::open(index));
    EXPECT_EQ(loading_archive::RdarIndex::open(index).value().segment(0), std::nullopt) << "no room for a segment";
    // Two entries need 28 + 2 x 56 = 140 bytes, but the block has 84.
    testing_support::put_le(index, 16, 2, 4);
    EXPECT_EQ(loading_archive::RdarIndex::open(index).error(), "short index");
    testing_support::put_le(index, 16, 0xFFFFFFFF, 4);
    EXPECT_EQ(loading_archive::RdarIndex::open(index).error(), "short index") << "a count that overflows 32 bits";
    // One byte less than the head.
    EXPECT_EQ(loading_archive::RdarIndex::open(std::string(27, '\0')).error(), "short index");
}

// The written archive, byte by byte, for videos that fill their slots exactly, by one byte more,
// and by far less.
TEST(LoadingArchiveTest, WrittenBytesFollowTheLayout) {
    for (std::size_t video_size : {4096u, 4097u, 45u}) {
        SCOPED_TRACE(video_size);
        const std::string video = placeholder_video(video_size);
        const std::uint64_t timestamp = 133000000000000000ull;
        const std::string bytes = loading_archive::build_loading_archive(video, timestamp);
        // Worked out without the builder's rounding formula, so a mistake there cannot hide: 4096
        // fills one block, 4097 needs two, and 45 is the shortest clip accepted.
        const std::uint64_t slot = video_size <= 4096 ? 4096 : 8192;
        const std::uint64_t index = 4096 + 22 * slot;
        // One block for the header and one for the index rounded up, besides the 22 slots.
        ASSERT_EQ(bytes.size(), 8192 + 22 * slot);
        EXPECT_EQ(bytes.substr(0, 4), "RDAR");
        EXPECT_EQ(le32(bytes, 4), 12u);
        EXPECT_EQ(le64(bytes, 8), index);
        EXPECT_EQ(le32(bytes, 16), 1612u);
        EXPECT_EQ(bytes.substr(20, 12), std::string(12, '\0'));
        EXPECT_EQ(le64(bytes, 32), bytes.size());
        EXPECT_EQ(bytes.substr(40, 132), std::string(132, '\0'));
        EXPECT_EQ(bytes.substr(172, 4096 - 172), std::string(4096 - 172, '\xD9'));
        std::set<std::uint64_t> expected_hashes;
        for (const std::string& path : loading_archive::replaced_video_paths()) {
            expected_hashes.insert(loading_archive::fnv1a64_path(path));
        }
        ASSERT_EQ(loading_archive::replaced_video_paths().size(), 22u);
        EXPECT_EQ(le32(bytes, index), 8u);
        EXPECT_EQ(le32(bytes, index + 4), 1604u);
        EXPECT_EQ(le32(bytes, index + 16), 22u);
        EXPECT_EQ(le32(bytes, index + 20), 22u);
        EXPECT_EQ(le32(bytes, index + 24), 0u);
        std::string_view index_bytes = std::string_view(bytes).substr(index, 1612);
        // The checksum is taken over 1596 bytes, from the entry count field to the end of the
        // index.
        EXPECT_EQ(le64(bytes, index + 8),
                  lzma_crc64(reinterpret_cast<const std::uint8_t*>(index_bytes.data()) + 16, 1612 - 16, 0));
        std::uint64_t previous = 0;
        for (std::uint32_t k = 0; k < 22; ++k) {
            const std::size_t entry = index + 28 + 56 * k;
            const std::uint64_t hash = le64(bytes, entry);
            EXPECT_TRUE(expected_hashes.contains(hash));
            // The first hash is compared with zero and so passes in any case; from then on each is
            // held against the one before.
            EXPECT_GE(hash, previous) << "entries sorted by hash";
            previous = hash;
            EXPECT_EQ(le64(bytes, entry + 8), timestamp);
            EXPECT_EQ(le32(bytes, entry + 16), 0u);
            EXPECT_EQ(le32(bytes, entry + 20), k);
            EXPECT_EQ(le32(bytes, entry + 24), k + 1);
            EXPECT_EQ(bytes.substr(entry + 28, 8), std::string(8, '\0'));
            EXPECT_EQ(bytes.substr(entry + 36, 4), "\xda\x39\xa3\xee");
            // The segment table starts after all 22 entries, 1260 bytes into the index.
            const std::size_t segment = index + 28 + 56 * 22 + 16 * k;
            const std::uint64_t data = 4096 + k * slot;
            EXPECT_EQ(le64(bytes, segment), data);
            EXPECT_EQ(le32(bytes, segment + 8), video_size);
            EXPECT_EQ(le32(bytes, segment + 12), video_size);
            EXPECT_EQ(bytes.substr(data, video_size), video);
            // For the clip of 4096 bytes both sides are empty, as no filler follows it.
            EXPECT_EQ(bytes.substr(data + video_size, slot - video_size), std::string(slot - video_size, '\xD9'));
        }
        // 4096 - 1612 = 2484 bytes of filler close the file.
        EXPECT_EQ(bytes.substr(index + 1612), std::string(bytes.size() - index - 1612, '\xD9'));
    }
}

class EnsureLoadingArchiveTest : public testing::Test {
protected:
    Sandbox sandbox;
    // Backslashes as the launcher passes them; put_source and output name the same tree through
    // the sandbox.
    std::string game() const { return sandbox.root_text() + "\\game"; }
    std::filesystem::path output() const { return sandbox.at("game/archive/pc/mod/VantorelRP_loading.archive"); }
    void put_source(const std::string& bytes) const {
        Sandbox::write(sandbox.at("game/archive/pc/content/basegame_5_video.archive"), bytes);
    }
    util::Json ensure() const { return loading_archive::ensure_loading_archive(game()); }
};

TEST_F(EnsureLoadingArchiveTest, BuildsOnceAndKeepsAMatchingArchive) {
    const std::string video = placeholder_video(5000);
    // A second entry beside the clip makes the reader pick by name hash and not take whatever is
    // there.
    put_source(testing_support::rdar_archive(
        {{"base\\sound\\other.wem", "other"}, {std::string(loading_archive::kSourceVideoPath), video}}));
    EXPECT_EQ(ensure(), util::Json::parse(R"({"ok": true, "built": true})"));
    const std::string first = Sandbox::read(output());
    // A clip of 5000 bytes takes slots of 8192, so the file has 188416 bytes.
    EXPECT_EQ(first.size(), 8192u + 22 * 8192);
    EXPECT_EQ(first.substr(4096, video.size()), video);
    EXPECT_FALSE(std::filesystem::exists(output().string() + ".tmp"));
    EXPECT_EQ(ensure(), util::Json::parse(R"({"ok": true, "built": false})")) << "time stamps differ, the video does not";
    // The stamps of the first build are still there, so the second call left the file alone.
    EXPECT_EQ(Sandbox::read(output()), first);
}

TEST_F(EnsureLoadingArchiveTest, RewritesAnArchiveOfAnotherLengthOrVideo) {
    const std::string video = placeholder_video(300);
    put_source(testing_support::video_archive(video));
    // Stamped 1, far from the current time, but otherwise what the builder would produce for this
    // clip.
    const std::string right = loading_archive::build_loading_archive(video, 1);
    std::string other_video = right;
    // Flips one bit in byte 100 of the clip in the first slot. The length stays right, so only the
    // comparison of the clip can notice it.
    other_video[4096 + 100] ^= 1;
    // The first old file fails for its length or form, the second for its contents.
    for (const std::string& old : {std::string("older"), other_video}) {
        Sandbox::write(output(), old);
        EXPECT_EQ(ensure()["built"], true);
        EXPECT_EQ(Sandbox::read(output()).substr(4096, video.size()), video);
    }
}

TEST_F(EnsureLoadingArchiveTest, RefusesSourcesThatAreNotThePlaceholder) {
    using testing_support::rdar_archive;
    const std::string path(loading_archive::kSourceVideoPath);
    const std::string good = placeholder_video(100);
    struct Case {
        const char* what;
        std::string source;
    };
    std::string bad_magic = testing_support::video_archive(good);
    // Breaks the archive's signature, so the header no longer parses while the rest stays intact.
    bad_magic[0] = 'X';
    // Each source misses one condition, two of them by a single byte: 44 where 45 are needed, and
    // 1048577 where 1048576 is the most.
    const Case cases[] = {
        {"1280 wide", testing_support::video_archive(placeholder_video(100, 1280))},
        {"a value at byte 40", testing_support::video_archive(placeholder_video(100, 720, 7))},
        {"shorter than 45 bytes", testing_support::video_archive(placeholder_video(44))},
        {"no Bink 2 signature", testing_support::video_archive("KB2i" + good.substr(4))},
        {"larger than 1 MiB", testing_support::video_archive(placeholder_video(1048577))},
        {"stored compressed", rdar_archive({{path, good, 10}})},
        {"two segments", rdar_archive({{path, good, 0, 2}})},
        {"no such entry", rdar_archive({{"base\\movies\\other.bk2", good}})},
        {"version 11", rdar_archive({{path, good}}, 11)},
        {"no archive", bad_magic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew in each round, so that every case has to remove it for itself.
        Sandbox::write(output(), "an older loading archive");
        put_source(c.source);
        EXPECT_EQ(ensure(), util::Json::parse(R"({"ok": false, "reason": "source_video_unexpected"})"));
        EXPECT_FALSE(std::filesystem::exists(output())) << "the older archive goes";
    }
}

TEST_F(EnsureLoadingArchiveTest, AShortIndexIsAnExceptionNotAnUnexpectedVideo) {
    const std::string archive = testing_support::video_archive(placeholder_video(100));
    // The index size sits at byte 16 of the header and its offset at byte 8; both are patched
    // below.
    const std::uint32_t index_size = le32(archive, 16);
    struct Case {
        const char* what;
        std::uint32_t index_size;
        std::uint64_t index_offset_delta;
    };
    // The first size, 92, holds the head, one entry and half of a 16-byte segment record; 48 ends
    // inside the first entry, and 20 inside the head. In the fourth case the size is right, but
    // the offset is one too high, which pushes the last byte past the end of the file.
    const Case cases[] = {
        {"the index stops inside the wanted segment record", 28 + 56 + 8, 0},
        {"the index stops inside the file entries", 28 + 20, 0},
        {"the index is shorter than its head", 20, 0},
        {"the index runs past the end of the file", index_size, 1},
        {"an index size of 4 GiB", 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that patches do not add up.
        std::string source = archive;
        testing_support::put_le(source, 16, c.index_size, 4);
        testing_support::put_le(source, 8, le64(archive, 8) + c.index_offset_delta, 8);
        put_source(source);
        EXPECT_EQ(ensure(), util::Json::parse(R"({"ok": false, "reason": "exception", "error": "short index"})"));
    }
}

TEST_F(EnsureLoadingArchiveTest, AMissingSourceIsToldApart) {
    // No source has been put in place, so the answer comes before any archive is opened.
    EXPECT_EQ(ensure(), util::Json::parse(R"({"ok": false, "reason": "video_archive_missing"})"));
}

TEST_F(EnsureLoadingArchiveTest, AnOutputFolderThatCannotBeMadeIsAnException) {
    put_source(testing_support::video_archive(placeholder_video(100)));
    // A file with the folder's name lets the source be read as usual and makes the later creation
    // of the folder fail.
    Sandbox::write(sandbox.at("game/archive/pc/mod"), "a file where the folder belongs");
    util::Json result = ensure();
    EXPECT_EQ(result["reason"], "exception");
    // The text depends on the system's error, so the test asks only that there is one.
    EXPECT_FALSE(result["error"].get<std::string>().empty());
}

}  // namespace
