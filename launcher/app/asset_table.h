#pragma once
// The launcher's pages, built in: every file of the assembled page folder under its path with a
// leading "/" ("/renderer/index.html"), each stored as one Brotli stream. A path is found through
// a perfect hash made at build time (tools/assetpack) and then compared whole, so a lookup is one
// hash and one comparison, and anything but an exact path misses.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

struct AssetEntry {
    std::string_view path;
    std::string_view brotli;
    std::uint64_t size;  // decompressed
};

struct AssetTable {
    std::uint64_t seed;
    // A power of two of slots, each the index of the entry whose path hashes there, or -1.
    std::span<const std::int32_t> slots;
    std::span<const AssetEntry> entries;
};

// The hash the table was built with: 64-bit FNV-1a over the seed's bytes, then the path's.
constexpr std::uint64_t asset_hash(std::string_view path, std::uint64_t seed) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int shift = 0; shift < 64; shift += 8) {
        hash = (hash ^ ((seed >> shift) & 0xff)) * 0x100000001b3ull;
    }
    for (char c : path) {
        hash = (hash ^ std::uint8_t(c)) * 0x100000001b3ull;
    }
    // FNV's low bits depend only on the inputs' low bits, so a slot mask alone would see few
    // distinct seeds; fold the high bits down so that every seed lays the slots out anew.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

// The table of this build (made by the build from the page folder).
const AssetTable& embedded_assets();

// The entry at exactly `path`; null for any other text.
const AssetEntry* find_asset(const AssetTable& table, std::string_view path);

// The entry's bytes; none when its stream does not decode to its size.
std::optional<std::string> decompress_asset(const AssetEntry& entry);

// The content type the pages are served with, by the path's extension (case-insensitive);
// "application/octet-stream" for one the table does not know.
std::string_view asset_content_type(std::string_view path);

}  // namespace app
