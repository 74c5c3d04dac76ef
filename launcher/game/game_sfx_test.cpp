/*
 * Builds small Ogg streams, sound indexes and game folders in memory or in a fixture, and checks
 * what the game_sfx functions make of them. The parser tests feed byte strings straight in. The
 * extraction tests share one fixture whose SetUp plants the game and its path in the settings;
 * each then puts archives in place before it calls extract_game_sounds and compares the JSON. The
 * index and the container bytes are made from the same ogg_stream calls, so a change to that
 * builder moves offsets and sizes together.
 */
#include "launcher/game/game_sfx.h"

#include <gtest/gtest.h>

#include <limits>

#include "launcher/app/settings.h"
#include "launcher/testing/play_fixture.h"
#include "launcher/testing/rdar_fixture.h"

namespace {

using testing_support::PlayFixture;
using testing_support::put_le;
using testing_support::rdar_archive;
using testing_support::Sandbox;

// An Ogg Opus stream: a first page with the OpusHead and its pre-skip, and a last page whose
// granule position ends the stream.
std::string ogg_stream(std::int64_t granule, std::uint16_t pre_skip, const std::string& body = "opus data") {
    // "OggS" and 23 zero bytes make up the 27-byte page header, so OpusHead begins at byte 27. A
    // version byte, a channel count and the two bytes for the pre-skip follow it.
    std::string first = "OggS" + std::string(23, '\0') + "OpusHead" + std::string(1, '\1') + std::string(1, '\2');
    first += std::string(2, '\0');
    put_le(first, first.size() - 2, pre_skip, 2);
    std::string last = "OggS" + std::string(23, '\0');
    // In an Ogg page the granule position is the eight bytes from byte 6. The cast keeps the bit
    // pattern, so a negative granule is written as it is.
    put_le(last, 6, std::uint64_t(granule), 8);
    // The text after the last page keeps its header away from the end of the data, so a reader has
    // to look for the page instead of counting back from the end.
    return first + body + last + "tail of the last page";
}

// The sound index: "SND", the count at 12, then ids, container numbers, offsets, header sizes and
// sizes.
struct IndexedSound {
    std::uint32_t id;
    std::uint16_t container;
    std::uint32_t offset;
    std::uint16_t header;
    std::uint32_t size;
};

// Writes the index column by column, not record by record, after a 20-byte head. With two sounds
// the ids start at 20, the containers at 28, the offsets at 32, the header sizes at 40 and the
// sizes at 44, which makes 52 bytes.
std::string opusinfo(const std::vector<IndexedSound>& sounds) {
    std::string bytes = "SND" + std::string(17, '\0');
    put_le(bytes, 12, sounds.size(), 4);
    // Grows the string by the width first, since put_le writes over bytes that are already there.
    auto append = [&bytes](std::uint64_t value, int width) {
        bytes += std::string(width, '\0');
        put_le(bytes, bytes.size() - width, value, width);
    };
    for (const IndexedSound& s : sounds) append(s.id, 4);
    for (const IndexedSound& s : sounds) append(s.container, 2);
    for (const IndexedSound& s : sounds) append(s.offset, 4);
    for (const IndexedSound& s : sounds) append(s.header, 2);
    for (const IndexedSound& s : sounds) append(s.size, 4);
    return bytes;
}

TEST(OpusDurationTest, GranuleLessPreSkipAt48Khz) {
    struct Case {
        const char* what;
        std::string data;
        double seconds;
    };
    // The first case is (48312 - 312) / 48000 = 1 second. A granule below the pre-skip must give
    // 0, not a negative length, and with the most negative one the plain subtraction would
    // overflow.
    const Case cases[] = {
        {"one second", ogg_stream(48000 + 312, 312), 1.0},
        {"a granule below the pre-skip", ogg_stream(100, 312), 0.0},
        {"the most negative granule", ogg_stream(std::numeric_limits<std::int64_t>::min(), 312), 0.0},
        {"no OpusHead", "OggS" + std::string(23, '\0') + "x" + [] {
             // Without an OpusHead there is no pre-skip to take off: 96000 / 48000 = 2 seconds.
             std::string last = "OggS" + std::string(23, '\0');
             put_le(last, 6, 96000, 8);
             return last;
         }(), 2.0},
        {"shorter than a page", "OggS" + std::string(22, '\0'), 0.0},
        {"no Ogg stream", "RIFF" + std::string(100, '\0'), 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(game_sfx::opus_duration(c.data), c.seconds) << c.what;
    }
}

TEST(OpusInfoTest, CountsBeyondTheBytesAreRefused) {
    // Ten different values, so that a column read at the wrong place or width shows up in the
    // second entry.
    std::string info = opusinfo({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
    util::Result<game_sfx::OpusInfo> parsed = game_sfx::parse_opusinfo(info);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed.value().entries.size(), 2u);
    EXPECT_EQ(parsed.value().entries[1].id, 6u);
    EXPECT_EQ(parsed.value().entries[1].container, 7u);
    EXPECT_EQ(parsed.value().entries[1].offset, 8u);
    EXPECT_EQ(parsed.value().entries[1].header_size, 9u);
    EXPECT_EQ(parsed.value().entries[1].size, 10u);
    // Three entries need 20 + 3 * 16 = 68 bytes, but only 52 are there.
    put_le(info, 12, 3, 4);
    EXPECT_EQ(game_sfx::parse_opusinfo(info).error(), "out of range");
    // In 32-bit arithmetic 20 + count * 16 would wrap round to 4 and seem to fit, so the check
    // must hold for the largest count too.
    put_le(info, 12, 0xFFFFFFFF, 4);
    EXPECT_EQ(game_sfx::parse_opusinfo(info).error(), "out of range");
    // 19 bytes, one short of the smallest head.
    EXPECT_EQ(game_sfx::parse_opusinfo("SND" + std::string(16, '\0')).error(), "bad opusinfo");
    EXPECT_EQ(game_sfx::parse_opusinfo("SNX" + std::string(30, '\0')).error(), "bad opusinfo");
    EXPECT_EQ(game_sfx::read_u32("abc", 0).error(), "out of range");
    // The string is long enough for the value, but not from offset 1, where it would end at byte 9
    // of 8.
    EXPECT_EQ(game_sfx::read_u64(std::string(8, '\1'), 1).error(), "out of range");
    // The low byte comes first.
    EXPECT_EQ(game_sfx::read_u16(std::string("\x01\x02", 2), 0).value(), 0x0201);
}

class ExtractGameSoundsTest : public testing::Test {
protected:
    PlayFixture play;
    const std::string game = "games/cp";

    // The extraction needs both the program file and the saved path to find the game, so a failure
    // to save the settings stops the test here.
    void SetUp() override {
        play.put(game + "/bin/x64/Cyberpunk2077.exe", "game");
        ASSERT_TRUE(config::update_settings(
            [this](config::Settings& settings) { settings["gamePaths"]["cyber"] = play.windows(game); }));
    }

    // Container 3 holds hover and click, container 4 holds done; the index also lists an id that
    // no page sound has.
    std::string container3() const { return "header" + ogg_stream(48000, 0) + "head" + ogg_stream(24312, 312); }
    // Offsets count from the start of the container, and a size includes the sound's own header.
    // Each stream here is 96 bytes long, so hover lies at 0 with 6 + 96 = 102 bytes and click at
    // 102 with 4 + 96 = 100. The audio itself starts header_size bytes after the offset.
    std::vector<IndexedSound> index() const {
        const std::string hover = ogg_stream(48000, 0);
        return {{999, 3, 0, 0, 10},
                {435721760, 3, 0, 6, std::uint32_t(6 + hover.size())},
                {142422666, 3, std::uint32_t(6 + hover.size()), 4, std::uint32_t(4 + ogg_stream(24312, 312).size())},
                {88139177, 4, 0, 0, std::uint32_t(ogg_stream(4800, 0).size())}};
    }

    void put_archive(const std::string& relative, const std::vector<testing_support::RdarResource>& resources) const {
        play.put(game + "/" + relative, rdar_archive(resources));
    }

    // An empty name gives the cache folder itself, which is how a test clears it.
    std::filesystem::path cache(const std::string& name) const {
        return play.host("appdata/Vantorel Vovezazid ER/game_sfx/" + name);
    }

    // Turns the array of numbers back into a string, so that it can be compared with the stream
    // that was put in.
    static std::string bytes_of(const util::Json& values) {
        std::string bytes;
        for (const util::Json& value : values) bytes += char(value.get<int>());
        return bytes;
    }
};

TEST_F(ExtractGameSoundsTest, TheSoundsComeOutOfTheGameOnceAndFromTheCacheAfterwards) {
    put_archive("archive/pc/content/audio_1_general.archive",
                {{std::string(game_sfx::kSoundIndexPath), opusinfo(index())},
                 {"base\\sound\\soundbanks\\sfx_container_3.opuspak", container3()}});
    // Container 4 lies in another archive than the index, and the mixed case of the file name must
    // not hide it.
    put_archive("archive/pc/content/Audio_2_More.ARCHIVE",
                {{"base\\sound\\soundbanks\\sfx_container_4.opuspak", ogg_stream(4800, 0)}});
    play.put(game + "/archive/pc/content/basegame_1.archive", "not an audio archive, not even a container");
    util::Json sounds = game_sfx::extract_game_sounds();
    // Page sounds that the index does not list are left out without failing the others, and id 999
    // adds nothing.
    ASSERT_EQ(sounds.size(), 3u) << sounds.dump();
    EXPECT_EQ(bytes_of(sounds["hover"]), ogg_stream(48000, 0));
    EXPECT_EQ(bytes_of(sounds["click"]), ogg_stream(24312, 312));
    EXPECT_EQ(bytes_of(sounds["done"]), ogg_stream(4800, 0));
    util::Json manifest = util::Json::parse(Sandbox::read(cache("manifest.json")));
    EXPECT_EQ(manifest["version"], 1);
    EXPECT_EQ(manifest["exe"], play.windows(game) + "\\bin\\x64\\Cyberpunk2077.exe");
    // The length is (24312 - 312) / 48000 = 0.5 seconds, and the byte count is that of the stream
    // without its 4-byte header.
    EXPECT_EQ(manifest["sounds"]["click"], util::Json::parse(R"({"event": "ui_menu_mouse_click", "id": 142422666,
        "bytes": )" + std::to_string(ogg_stream(24312, 312).size()) + R"(, "sec": 0.5})"));
    EXPECT_EQ(manifest["sounds"]["done"]["sec"], 0.1);
    EXPECT_EQ(Sandbox::read(cache("manifest.json")).substr(0, 4), "{\n \"") << "one-space indentation";

    // The cache is complete: the archives are no longer read.
    std::filesystem::remove_all(play.host(game + "/archive"));
    EXPECT_EQ(game_sfx::extract_game_sounds(), sounds);
}

TEST_F(ExtractGameSoundsTest, AMissingCacheFileRunsTheExtractionAgain) {
    put_archive("archive/pc/content/audio_1.archive",
                {{std::string(game_sfx::kSoundIndexPath), opusinfo(index())},
                 {"base\\sound\\soundbanks\\sfx_container_3.opuspak", container3()}});
    // Hover and click only: done is in the index, but no archive holds its container yet.
    ASSERT_EQ(game_sfx::extract_game_sounds().size(), 2u);
    // The manifest stays behind, so it alone must not make the cache count as complete.
    std::filesystem::remove(cache("click.ogg"));
    put_archive("archive/pc/ep1/audio_2.archive", {{"base\\sound\\soundbanks\\sfx_container_4.opuspak", ogg_stream(4800, 0)}});
    EXPECT_EQ(game_sfx::extract_game_sounds().size(), 3u) << "run again, now with the expansion's container";
}

TEST_F(ExtractGameSoundsTest, TheExpansionsArchiveWinsOverTheContents) {
    // The sound index exists in this archive alone, so the later archive has to win resource by
    // resource and not replace the earlier one as a whole.
    put_archive("archive/pc/content/audio_1.archive",
                {{std::string(game_sfx::kSoundIndexPath), opusinfo(index())},
                 {"base\\sound\\soundbanks\\sfx_container_3.opuspak", "nothing of use here"}});
    put_archive("archive/pc/ep1/audio_ep1.archive", {{"base\\sound\\soundbanks\\sfx_container_3.opuspak", container3()}});
    util::Json sounds = game_sfx::extract_game_sounds();
    EXPECT_EQ(bytes_of(sounds["hover"]), ogg_stream(48000, 0));
}

TEST_F(ExtractGameSoundsTest, DamagedOrMissingDataGivesNothing) {
    struct Case {
        const char* what;
        std::vector<IndexedSound> index;
        std::string container;
    };
    // Entry 1 is hover. Click stays intact in both cases, yet the result is empty: one sound with
    // broken data fails the whole extraction, unlike a container that is merely absent.
    std::vector<IndexedSound> below_header = index();
    // Taken as unsigned 32-bit numbers, 2 - 6 would wrap to 4294967292 bytes.
    below_header[1].size = 2;  // below its header size of 6
    std::vector<IndexedSound> beyond = index();
    beyond[1].size = 1u << 30;  // far beyond the archive
    const Case cases[] = {
        {"a size below the header size", below_header, container3()},
        {"data beyond the archive", beyond, container3()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the cache before each case, so that no file of an earlier round can answer for
        // this one.
        std::filesystem::remove_all(cache(""));
        put_archive("archive/pc/content/audio_1.archive",
                    {{std::string(game_sfx::kSoundIndexPath), opusinfo(c.index)},
                     {"base\\sound\\soundbanks\\sfx_container_3.opuspak", c.container}});
        EXPECT_EQ(game_sfx::extract_game_sounds(), util::Json::object());
    }
}

TEST_F(ExtractGameSoundsTest, ADamagedArchiveIsPassedOverWhole) {
    std::string damaged = rdar_archive({{std::string(game_sfx::kSoundIndexPath), opusinfo(index())},
                                        {"base\\sound\\soundbanks\\sfx_container_3.opuspak", container3()}});
    put_le(damaged, 16, 0xFFFFFF, 4);  // an index that runs past the end of the file
    play.put(game + "/archive/pc/content/audio_0.archive", damaged);
    EXPECT_EQ(game_sfx::extract_game_sounds(), util::Json::object()) << "no sound index anywhere";
    // Now the index can be read, so the result is empty for another reason. The damaged audio_0 is
    // still there, and its uncompressed copy of container 3 must not be used in place of this one.
    put_archive("archive/pc/content/audio_1.archive", {{std::string(game_sfx::kSoundIndexPath), opusinfo(index())},
                                                       {"base\\sound\\soundbanks\\sfx_container_3.opuspak", container3(), 5}});
    EXPECT_EQ(game_sfx::extract_game_sounds(), util::Json::object()) << "the container is stored compressed";
}

TEST_F(ExtractGameSoundsTest, NoProjectForTheGameGivesNothing) {
    // The settings still point to the game folder and Other.exe is put there, so the empty result
    // comes from the project's program name, not from a missing file.
    play.use_config(util::Json::parse(R"({"projects": [{"id": "cyber", "game": {"exeName": "bin/x64/Other.exe"}}]})"));
    play.put(game + "/bin/x64/Other.exe", "game");
    EXPECT_EQ(game_sfx::extract_game_sounds(), util::Json::object());
    play.use_config(util::Json::parse(R"({"projects": [{"id": "cyber", "game": {"exeName": "BIN/X64/CYBERPUNK2077.EXE"}}]})"));
    // Here the project names the game's program again, in capitals, and it is the folder that is
    // gone.
    std::filesystem::remove_all(play.host(game));
    EXPECT_EQ(game_sfx::extract_game_sounds(), util::Json::object()) << "the game is not found";
}

}  // namespace
