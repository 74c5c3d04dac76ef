#pragma once
// The game's archive container ("RDAR" files): a 40-byte header, the data, and an index block of
// file entries and their segments. One reader for the loading-screen archive and the game sound
// extraction, which each add their own checks; the writer of the loading-screen archive builds
// on the same layout. Numbers are little-endian. Every position the reader gives was checked
// against the bytes it has, in 64-bit arithmetic, so a damaged file never makes it read or
// allocate beyond what is there.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/app/open_file.h"
#include "launcher/app/result.h"

namespace loading_archive {

inline constexpr std::string_view kRdarMagic = "RDAR";
inline constexpr std::uint32_t kRdarVersion = 12;
inline constexpr std::uint64_t kHeaderBytes = 40;
inline constexpr std::uint64_t kIndexHeaderBytes = 28;
inline constexpr std::uint64_t kFileEntryBytes = 56;
inline constexpr std::uint64_t kSegmentBytes = 16;

struct RdarHeader {
    std::uint32_t version = 0;
    std::uint64_t index_offset = 0;
    std::uint32_t index_size = 0;
    std::uint64_t file_size = 0;
};

struct RdarIndexHeader {
    std::uint32_t table_offset = 0;
    std::uint32_t table_size = 0;
    std::uint64_t crc = 0;
    std::uint32_t file_count = 0;
    std::uint32_t segment_count = 0;
    std::uint32_t dependency_count = 0;
};

struct RdarFileEntry {
    std::uint64_t name_hash = 0;
    std::uint64_t timestamp = 0;  // Windows FILETIME ticks
    std::uint32_t flags = 0;
    std::uint32_t first_segment = 0;
    std::uint32_t end_segment = 0;  // one past the last
    std::uint32_t first_dependency = 0;
    std::uint32_t end_dependency = 0;
    std::array<unsigned char, 20> sha1{};
};

struct RdarSegment {
    std::uint64_t offset = 0;
    std::uint32_t stored_size = 0;
    std::uint32_t size = 0;  // equal to stored_size for data stored uncompressed
};

std::uint16_t le16(std::string_view bytes, std::size_t at);
std::uint32_t le32(std::string_view bytes, std::size_t at);
std::uint64_t le64(std::string_view bytes, std::size_t at);

// Whether `length` bytes at `offset` lie within `total` bytes.
bool fits_within(std::uint64_t offset, std::uint64_t length, std::uint64_t total);

// The header of the first 40 bytes when they begin with "RDAR"; the version is the caller's to check.
std::optional<RdarHeader> parse_header(std::string_view bytes);

// The index block, read where it was checked to lie.
class RdarIndex {
public:
    // "short index" when the block cannot hold its head and the file entries it counts.
    static util::Result<RdarIndex> open(std::string bytes);

    std::uint32_t file_count() const { return le32(bytes_, 16); }
    // Entry k < file_count().
    RdarFileEntry file(std::uint32_t k) const;
    // Segment s of the table that follows the file entries; none when it lies beyond the block.
    std::optional<RdarSegment> segment(std::uint32_t s) const;

private:
    explicit RdarIndex(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;
};

// An archive opened for reading while others may read, write and delete it, with its size.
struct ArchiveFile {
    explicit ArchiveFile(Win::HANDLE handle) : file(handle) {}
    util::OpenFile file;
    std::uint64_t size = 0;
};
util::Result<std::unique_ptr<ArchiveFile>> open_archive(std::string_view path);

// Up to `length` bytes from `offset`: fewer when the file ends first. The system's error when the
// position cannot be set or a read fails.
util::Result<std::string> read_up_to(Win::HANDLE file, std::uint64_t offset, std::uint32_t length);

// FNV-1a 64 over the bytes.
std::uint64_t fnv1a64(std::string_view bytes);

// CRC-64/XZ: reflected polynomial 0xC96C5795D7870F42, initial value and final XOR all ones.
std::uint64_t crc64_xz(std::string_view bytes);

}  // namespace loading_archive
