/*
 * Looks up a built-in file by its exact path, unpacks its Brotli stream and names its content
 * type. find_asset returns a pointer into the table's own entries, decompress_asset builds fresh
 * bytes on each call, and asset_content_type works from the path's text alone, whether or not an
 * entry exists.
 */
#include "launcher/app/asset_table.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace app {

const AssetEntry* find_asset(const AssetTable& table, std::string_view path) {
    // With no slots the mask below would wrap to all ones and the index would run past the end.
    if (table.slots.empty()) {
        return nullptr;
    }
    // With 8 slots the mask is 7, so a hash of 29 lands in slot 5.
    std::int32_t slot = table.slots[asset_hash(path, table.seed) & (table.slots.size() - 1)];
    if (slot < 0) {
        return nullptr;
    }
    const AssetEntry& entry = table.entries[size_t(slot)];
    // An unknown path can hash to a taken slot, so the full text decides.
    return entry.path == path ? &entry : nullptr;
}

std::optional<std::string> decompress_asset(const AssetEntry& entry) {
    std::string bytes(entry.size, '\0');
    // Goes in as the room in the buffer and comes back as the bytes written, which exposes a
    // stream that ends short of the size.
    size_t decoded = bytes.size();
    BrotliDecoderResult result =
        BrotliDecoderDecompress(entry.brotli.size(), reinterpret_cast<const uint8_t*>(entry.brotli.data()), &decoded,
                                reinterpret_cast<uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.size) {
        return std::nullopt;
    }
    return bytes;
}

std::string_view asset_content_type(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".wav", "audio/wav"},
        {".mp4", "video/mp4"},
        {".webm", "video/webm"},
    }};
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name: "/assets.d/noextension" has no
    // extension.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
        return "application/octet-stream";
    }
    std::string extension;
    for (char c : path.substr(dot)) {
        extension += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    for (const auto& [known, type] : kTypes) {
        if (known == extension) {
            return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace app
