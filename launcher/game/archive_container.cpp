/*
 * Reads the RDAR container from raw bytes: open_archive and read_up_to fetch the blocks from disk,
 * parse_header tells where the index lies, and RdarIndex decodes entries and segments out of the
 * block it owns. The little-endian readers do no bounds checks, so each caller has to establish
 * the size first. The two hash functions at the end work on any bytes and share nothing with the
 * reader.
 */
#include "launcher/game/archive_container.h"

#include <memory>

#include "launcher/app/system_error.h"

namespace loading_archive {
namespace {

std::array<std::uint64_t, 256> crc64_table() {
    std::array<std::uint64_t, 256> table{};
    for (std::uint64_t byte = 0; byte < 256; ++byte) {
        std::uint64_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The bits leave at the low end, as the polynomial is reflected. Byte 128 shifts down
            // to 1 in seven steps and the eighth gives the polynomial itself, so table[128] is
            // 0xC96C5795D7870F42.
            crc = (crc & 1) ? (crc >> 1) ^ 0xC96C5795D7870F42ull : crc >> 1;
        }
        table[byte] = crc;
    }
    return table;
}

}  // namespace

std::uint16_t le16(std::string_view bytes, std::size_t at) {
    // The casts keep bytes from 0x80 up from being sign-extended where char is signed, which would
    // fill the upper bits. Needs at + 2 <= bytes.size().
    return std::uint16_t(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t le32(std::string_view bytes, std::size_t at) {
    return std::uint32_t(le16(bytes, at)) | std::uint32_t(le16(bytes, at + 2)) << 16;
}

std::uint64_t le64(std::string_view bytes, std::size_t at) {
    return std::uint64_t(le32(bytes, at)) | std::uint64_t(le32(bytes, at + 4)) << 32;
}

bool fits_within(std::uint64_t offset, std::uint64_t length, std::uint64_t total) {
    // Subtracting avoids the overflow that offset + length could have. Offset 90 and length 20 in
    // 100 fail, as 20 > 10; the first test keeps the subtraction from going below zero.
    return offset <= total && length <= total - offset;
}

std::optional<RdarHeader> parse_header(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes || bytes.substr(0, 4) != kRdarMagic) {
        return std::nullopt;
    }
    // Bytes 20 to 31 are not read; the file size stands behind them at 32.
    RdarHeader header;
    header.version = le32(bytes, 4);
    header.index_offset = le64(bytes, 8);
    header.index_size = le32(bytes, 16);
    header.file_size = le64(bytes, 32);
    return header;
}

util::Result<RdarIndex> RdarIndex::open(std::string bytes) {
    if (bytes.size() < kIndexHeaderBytes) {
        return util::Failure{"short index"};
    }
    // The count is widened before the multiplication, so 2^32 - 1 entries cannot wrap to a small
    // size. Only the file entries are checked here; segment() checks its own position on each
    // call.
    std::uint64_t entries = std::uint64_t(le32(bytes, 16)) * kFileEntryBytes;
    if (!fits_within(kIndexHeaderBytes, entries, bytes.size())) {
        return util::Failure{"short index"};
    }
    return RdarIndex(std::move(bytes));
}

RdarFileEntry RdarIndex::file(std::uint32_t k) const {
    // k is not checked: open() made sure of the space for file_count() entries and no more. Entry
    // 2 starts at 28 + 2 * 56 = 140.
    std::size_t at = std::size_t(kIndexHeaderBytes + kFileEntryBytes * k);
    RdarFileEntry entry;
    entry.name_hash = le64(bytes_, at);
    entry.timestamp = le64(bytes_, at + 8);
    entry.flags = le32(bytes_, at + 16);
    entry.first_segment = le32(bytes_, at + 20);
    entry.end_segment = le32(bytes_, at + 24);
    entry.first_dependency = le32(bytes_, at + 28);
    entry.end_dependency = le32(bytes_, at + 32);
    for (std::size_t i = 0; i < entry.sha1.size(); ++i) {
        entry.sha1[i] = static_cast<unsigned char>(bytes_[at + 36 + i]);
    }
    return entry;
}

std::optional<RdarSegment> RdarIndex::segment(std::uint32_t s) const {
    // With 2 file entries, segment 3 starts at 28 + 112 + 48 = 188, so the block needs at least
    // 204 bytes.
    std::uint64_t at = kIndexHeaderBytes + kFileEntryBytes * file_count() + kSegmentBytes * s;
    if (!fits_within(at, kSegmentBytes, bytes_.size())) {
        return std::nullopt;
    }
    RdarSegment segment;
    segment.offset = le64(bytes_, std::size_t(at));
    segment.stored_size = le32(bytes_, std::size_t(at + 8));
    segment.size = le32(bytes_, std::size_t(at + 12));
    return segment;
}

util::Result<std::unique_ptr<ArchiveFile>> open_archive(std::string_view path) {
    auto archive = std::make_unique<ArchiveFile>(
        Win::CreateFile(path, Win::GENERIC_READ, util::kShareAll, Win::OPEN_EXISTING));
    if (!archive->file.valid()) {
        return util::last_system_error();
    }
    std::int64_t end = 0;
    // Moving to the end yields the size and leaves the position there; read_up_to sets its own
    // position each time.
    if (!Win::SetFilePointerEx(archive->file.get(), 0, &end, Win::FILE_END)) {
        return util::last_system_error();
    }
    archive->size = std::uint64_t(end);
    return archive;
}

util::Result<std::string> read_up_to(Win::HANDLE file, std::uint64_t offset, std::uint32_t length) {
    if (offset > std::uint64_t(INT64_MAX) || !Win::SetFilePointerEx(file, std::int64_t(offset), nullptr, Win::FILE_BEGIN)) {
        return util::last_system_error();
    }
    std::string bytes(length, '\0');
    std::size_t filled = 0;
    // One ReadFile may deliver less than asked, so the loop goes on until the buffer is full or a
    // read of 0 bytes marks the end of the file.
    while (filled < bytes.size()) {
        std::uint32_t got = 0;
        if (!Win::ReadFile(file, bytes.data() + filled, std::uint32_t(bytes.size() - filled), &got)) {
            return util::last_system_error();
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : bytes) {
        // The XOR comes before the multiplication; the other order would be FNV-1, with different
        // hashes.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::uint64_t crc64_xz(std::string_view bytes) {
    static const std::array<std::uint64_t, 256> table = crc64_table();
    std::uint64_t crc = ~0ull;
    for (char c : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    }
    // Empty input gives 0, because the initial value and the final inversion cancel out.
    return ~crc;
}

}  // namespace loading_archive
