/*
 * Builds an archive that answers for a fixed list of video paths with copies of one short clip.
 * ensure_loading_archive drives it: the clip is read from the source archive and checked, the new
 * archive is built in memory, and it is written only if the one on disk differs in length or first
 * video. File errors travel as text in a result or in SourceVideo and end up in the JSON answer.
 * The layout rests on fixed sizes, so the path list, kIndexBytes and the offsets in
 * build_loading_archive must change together.
 */
#include "launcher/game/loading_archive.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "launcher/app/ascii.h"
#include "launcher/app/clock.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/files.h"
#include "launcher/app/system_error.h"
#include "launcher/game/archive_container.h"

namespace loading_archive {
namespace {

// 11644473600 seconds lie between the start of 1601 and that of 1970, counted here in steps of 100
// nanoseconds.
constexpr std::uint64_t kFiletimeOfUnixEpoch = 116444736000000000ull;
constexpr unsigned char kFiller = 0xD9;
// Bytes before this offset are zero unless a header field is written there; from here to the first
// slot the filler stays.
constexpr std::size_t kZeroedHead = 172;
// Every entry carries the SHA-1 of empty input, da39a3ee5e6b4b0d3255bfef95601890afd80709.
constexpr std::string_view kEmptySha1{
    "\xda\x39\xa3\xee\x5e\x6b\x4b\x0d\x32\x55\xbf\xef\x95\x60\x18\x90\xaf\xd8\x07\x09", 20};

// What became of the source: the video, or why there is none.
struct SourceVideo {
    // At most one of the two is set. With neither, the source could be read but does not hold the
    // expected clip, and that is the case in which an older output is removed.
    std::optional<std::string> video;
    std::optional<std::string> exception;  // a file call failed, or the index is short
};

SourceVideo unexpected() { return {}; }
SourceVideo exception(std::string text) { return {std::nullopt, std::move(text)}; }

// The caller must make sure that at + 4 lies within the string, since operator[] does not check.
void put_le32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    }
}

void put_le64(std::string& bytes, std::size_t at, std::uint64_t value) {
    put_le32(bytes, at, std::uint32_t(value));
    put_le32(bytes, at + 4, std::uint32_t(value >> 32));
}

bool video_is_the_placeholder(std::string_view video) {
    // The length test comes first, so the reads below, the last of which ends at byte 44, stay
    // inside the clip.
    return video.size() >= 45 && video.substr(0, 4) == "KB2j" && read_u32(video, 20) == 720 &&
           read_u32(video, 24) == 405 && read_u32(video, 40) == 0;
}

// Goes from header to index to file entry to segment to clip, checking each range against the
// archive's size before reading it. Failed calls and a short index return text; a well-formed
// source with other contents returns unexpected().
SourceVideo read_source_video(std::string_view source) {
    auto opened = loading_archive::open_archive(source);
    if (!opened) {
        return exception(opened.error());
    }
    const ArchiveFile& archive = *opened.value();
    util::Result<std::string> head = read_at(archive.file.get(), 0, kHeaderBytes);
    if (!head) {
        return exception(head.error());
    }
    std::optional<RdarHeader> header = parse_header(head.value());
    if (!header || header->version != kRdarVersion) {
        return unexpected();
    }
    // Has to come before the read: read_at fills up with zeros past the end of the file, so a cut
    // index would otherwise look complete. It also stops an absurd size before memory is taken for
    // it.
    if (!fits_within(header->index_offset, header->index_size, archive.size)) {
        return exception("short index");  // the file ends inside the index
    }
    util::Result<std::string> index_bytes = read_at(archive.file.get(), header->index_offset, header->index_size);
    if (!index_bytes) {
        return exception(index_bytes.error());
    }
    util::Result<RdarIndex> index = RdarIndex::open(std::move(index_bytes).value());
    if (!index) {
        return exception(index.error());
    }
    const std::uint64_t wanted = fnv1a64_path(kSourceVideoPath);
    std::optional<RdarFileEntry> entry;
    // Entries carry only the hash of their path, so the path is found by hash, and the first match
    // ends the loop.
    for (std::uint32_t k = 0; k < index.value().file_count() && !entry; ++k) {
        if (RdarFileEntry candidate = index.value().file(k); candidate.name_hash == wanted) {
            entry = candidate;
        }
    }
    // The segment range is half open, and the clip must be exactly one segment. Testing the order
    // first keeps a wrapped difference out: in unsigned 32-bit arithmetic 0 - 4294967295 is 1.
    if (!entry || entry->end_segment < entry->first_segment || entry->end_segment - entry->first_segment != 1) {
        return unexpected();
    }
    std::optional<RdarSegment> segment = index.value().segment(entry->first_segment);
    if (!segment) {
        return exception("short index");
    }
    // Equal sizes mean the clip is stored uncompressed, so its bytes can be copied as they are. A
    // clip of exactly 1048576 bytes still passes.
    if (segment->stored_size != segment->size || segment->size > kMaxVideoBytes ||
        !fits_within(segment->offset, segment->size, archive.size)) {
        return unexpected();
    }
    util::Result<std::string> video = read_at(archive.file.get(), segment->offset, segment->size);
    if (!video) {
        return exception(video.error());
    }
    if (!video_is_the_placeholder(video.value())) {
        return unexpected();
    }
    return {std::move(video).value(), std::nullopt};
}

util::Json failed(std::string_view reason) {
    util::Json result = util::Json::object();
    result["ok"] = false;
    result["reason"] = reason;
    return result;
}

util::Json failed_with(std::string_view error) {
    util::Json result = failed("exception");
    result["error"] = error;
    return result;
}

util::Json done(bool built) {
    util::Json result = util::Json::object();
    result["ok"] = true;
    result["built"] = built;
    return result;
}

// Whether the archive at `path` has the length of the new one and carries the video in its first
// slot. Time stamps and index are not compared.
bool already_built(const std::string& path, std::uint64_t length, std::string_view video) {
    // An output that is missing or cannot be opened counts as not built, which leads to a fresh
    // write and not to an error.
    auto opened = loading_archive::open_archive(path);
    if (!opened || opened.value()->size != length) {
        return false;
    }
    // The narrowing cast loses nothing, since read_source_video limits the clip to kMaxVideoBytes.
    util::Result<std::string> slot = read_at(opened.value()->file.get(), kSlotAlignment, std::uint32_t(video.size()));
    return slot && slot.value() == video;
}

}  // namespace

const std::vector<std::string>& replaced_video_paths() {
    // Filled once, on the first call, with 9 + 12 + 1 = 22 paths. kIndexBytes is worked out for
    // that count, so a path added or dropped here needs a new value there. The order is free,
    // because the builder sorts the hashes.
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> all;
        for (const char* name : {"03_q001_thru_q005", "05_after_q101", "07_after_q110", "09_after_q104_generic",
                                 "09_after_q104_techie", "10_after_q112", "11_after_q113", "12_after_q114_and_q116",
                                 "13_after_q115_and_q116"}) {
            all.push_back(std::string("base\\movies\\loading_screens\\loading_screen_") + name + ".bk2");
        }
        for (const char* name : {"loading_screen_3_q001_thru_q005\\shot_02\\shot_02_rtw_footage_with_reflections",
                                 "loading_screen_5_after_q101\\shot_02\\rtw_footage",
                                 "loading_screen_5_after_q101\\shot_03\\rtw_footage",
                                 "loading_screen_7_after_q110\\shot_02\\rtw_footage",
                                 "loading_screen_9_after_q104\\shot01_rtv",
                                 "loading_screen_9_after_q104\\shot02_rtv_light",
                                 "loading_screen_9_after_q104\\shot03_rtv",
                                 "loading_screen_10_after_q112\\shot_02\\rtw_footage",
                                 "loading_screen_11_after_q113\\shot_02\\shot_02_rtw_footage",
                                 "loading_screen_11_after_q113\\shot_03\\shot_03_rtw_footage",
                                 "loading_screen_12_after_q114_and_q116\\shot_03\\radio_animation",
                                 "loading_screen_13_after_q115_and_q116\\shot_01\\rtw_footage"}) {
            all.push_back(std::string("base\\movies\\misc\\loading_screens\\") + name + ".bk2");
        }
        all.push_back("base\\movies\\fullscreen\\common\\intro_after_splash_screens.bk2");
        return all;
    }();
    return paths;
}

std::uint64_t fnv1a64_path(std::string_view path) { return fnv1a64(util::ascii_lowercase(path)); }

util::Result<std::string> read_at(Win::HANDLE file, std::uint64_t offset, std::uint32_t length) {
    util::Result<std::string> bytes = read_up_to(file, offset, length);
    if (bytes) {
        bytes.value().resize(length, '\0');  // beyond the end of the file: zeros
    }
    return bytes;
}

std::uint32_t read_u32(std::string_view bytes, std::size_t offset) { return le32(bytes, offset); }

std::string build_loading_archive(std::string_view video, std::uint64_t timestamp) {
    const std::vector<std::string>& paths = replaced_video_paths();
    // Rounds up to whole blocks of 4096: a clip of 4096 bytes takes 4096, one of 4097 takes 8192.
    // The first block of the file belongs to the header, so slots start at 4096.
    const std::uint64_t slot = (video.size() + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment;
    const std::uint64_t index_offset = kSlotAlignment + paths.size() * slot;
    // The index starts on a block boundary and its 1612 bytes round up to one block. With slots of
    // 4096 the file is 4096 + 22 x 4096 + 4096 = 98304 bytes.
    const std::uint64_t length = (index_offset + kIndexBytes + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment;
    // Starting from filler leaves the gaps after each clip and after the index filled without
    // further writes.
    std::string bytes(static_cast<std::size_t>(length), static_cast<char>(kFiller));
    std::fill_n(bytes.begin(), kZeroedHead, '\0');
    bytes.replace(0, 4, kRdarMagic);
    put_le32(bytes, 4, kRdarVersion);
    put_le64(bytes, 8, index_offset);
    put_le32(bytes, 16, std::uint32_t(kIndexBytes));
    put_le64(bytes, 32, length);

    std::vector<std::uint64_t> hashes;
    for (const std::string& path : paths) {
        hashes.push_back(fnv1a64_path(path));
    }
    // Only the hashes are sorted. Since all slots hold the same clip, it does not matter which
    // slot a path ends up with.
    std::sort(hashes.begin(), hashes.end());
    const std::size_t index = std::size_t(index_offset);
    // The segment records follow the last file entry, at index + 28 + 56 x 22 = index + 1260.
    const std::size_t segments = index + std::size_t(kIndexHeaderBytes + kFileEntryBytes * hashes.size());
    put_le32(bytes, index, 8);
    // Counts the index bytes after these first two fields, 1612 - 8 = 1604.
    put_le32(bytes, index + 4, std::uint32_t(kIndexBytes - 8));
    put_le32(bytes, index + 16, std::uint32_t(hashes.size()));
    put_le32(bytes, index + 20, std::uint32_t(hashes.size()));
    put_le32(bytes, index + 24, 0);
    // Entry k, segment k and slot k belong together. With slots of 8192, k = 1 puts the clip at
    // 12288, its entry at index + 84 and its segment at index + 1276.
    for (std::uint32_t k = 0; k < hashes.size(); ++k) {
        const std::size_t data = std::size_t(kSlotAlignment + k * slot);
        bytes.replace(data, video.size(), video);
        const std::size_t entry = index + std::size_t(kIndexHeaderBytes + kFileEntryBytes * k);
        put_le64(bytes, entry, hashes[k]);
        put_le64(bytes, entry + 8, timestamp);
        put_le32(bytes, entry + 16, 0);
        // First segment and the one past the last, so each entry owns one segment, as
        // read_source_video also demands of the source.
        put_le32(bytes, entry + 20, k);
        put_le32(bytes, entry + 24, k + 1);
        put_le32(bytes, entry + 28, 0);
        put_le32(bytes, entry + 32, 0);
        bytes.replace(entry + 36, kEmptySha1.size(), kEmptySha1);
        const std::size_t segment = segments + std::size_t(kSegmentBytes * k);
        put_le64(bytes, segment, data);
        put_le32(bytes, segment + 8, std::uint32_t(video.size()));
        put_le32(bytes, segment + 12, std::uint32_t(video.size()));
    }
    // Must be the last write to the index. The checksum covers its bytes 16 to 1611, leaving out
    // the checksum's own place at 8 to 15, and a later change to those bytes would make it stale.
    put_le64(bytes, index + 8, crc64_xz(std::string_view(bytes).substr(index + 16, std::size_t(kIndexBytes - 16))));
    return bytes;
}

util::Json ensure_loading_archive(std::string_view game) {
    const std::string folder = std::string(game) + "\\archive\\pc\\mod";
    const std::string output = folder + "\\" + std::string(kOutputName);
    const std::string source = std::string(game) + "\\archive\\pc\\content\\" + std::string(kSourceArchiveName);
    // Leaves an older output in place, as the failure answers for file errors do; only an
    // unexpected clip removes it.
    if (!util::path_exists(source)) {
        return failed("video_archive_missing");
    }
    SourceVideo found = read_source_video(source);
    if (found.exception) {
        return failed_with(*found.exception);
    }
    if (!found.video) {
        if (util::Status removed = util::remove_path(output); !removed) {
            return failed_with(removed.error());
        }
        return failed("source_video_unexpected");
    }
    // Milliseconds become steps of 100 nanoseconds: 1000 ms after the Unix epoch gives
    // 116444736010000000.
    const std::string bytes = build_loading_archive(*found.video, util::now_ms() * 10000 + kFiletimeOfUnixEpoch);
    // The stamp differs from build to build, so comparing the whole bytes would force a rewrite on
    // almost every call.
    if (already_built(output, bytes.size(), *found.video)) {
        return done(false);
    }
    if (util::Status created = util::create_folder_tree(folder); !created) {
        return failed_with(created.error());
    }
    if (util::Status written = util::write_file_atomic(output, bytes); !written) {
        return failed_with(written.error());
    }
    return done(true);
}

}  // namespace loading_archive
