#pragma once
// For tests: archive containers as the game keeps them ("RDAR", version 12), with resources named
// by path and a few ways to damage them, and the placeholder tutorial video they hold.
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/game/archive_container.h"
#include "launcher/game/loading_archive.h"

namespace testing_support {

struct RdarResource {
    std::string path;  // hashed as the game hashes resource paths
    std::string data;
    std::uint32_t size_delta = 0;  // added to the segment's size: data that reads as compressed
    std::uint32_t segments = 1;    // entries spanning more segments than one (each the same data)
};

inline void put_le(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    }
}

// Header, the data of every resource one after another from byte 40, then the index.
inline std::string rdar_archive(const std::vector<RdarResource>& resources, std::uint32_t version = 12) {
    std::string bytes(40, '\0');
    bytes.replace(0, 4, "RDAR");
    put_le(bytes, 4, version, 4);
    std::vector<std::uint64_t> offsets;
    for (const RdarResource& resource : resources) {
        offsets.push_back(bytes.size());
        bytes += resource.data;
    }
    std::uint32_t segment_count = 0;
    for (const RdarResource& resource : resources) {
        segment_count += resource.segments;
    }
    std::string index(28 + 56 * resources.size() + 16 * segment_count, '\0');
    put_le(index, 0, 8, 4);
    put_le(index, 4, index.size() - 8, 4);
    put_le(index, 16, resources.size(), 4);
    put_le(index, 20, segment_count, 4);
    std::uint32_t segment = 0;
    for (std::size_t k = 0; k < resources.size(); ++k) {
        const std::size_t entry = 28 + 56 * k;
        put_le(index, entry, loading_archive::fnv1a64_path(resources[k].path), 8);
        put_le(index, entry + 20, segment, 4);
        put_le(index, entry + 24, segment + resources[k].segments, 4);
        for (std::uint32_t s = 0; s < resources[k].segments; ++s, ++segment) {
            const std::size_t record = 28 + 56 * resources.size() + 16 * segment;
            put_le(index, record, offsets[k], 8);
            put_le(index, record + 8, resources[k].data.size(), 4);
            put_le(index, record + 12, resources[k].data.size() + resources[k].size_delta, 4);
        }
    }
    put_le(index, 8, loading_archive::crc64_xz(std::string_view(index).substr(16)), 8);
    put_le(bytes, 8, bytes.size(), 8);
    put_le(bytes, 16, index.size(), 4);
    bytes += index;
    put_le(bytes, 32, bytes.size(), 8);
    return bytes;
}

// A video that passes as the game's placeholder clip: "KB2j", 720 x 405, 0 at byte 40.
inline std::string placeholder_video(std::size_t length, std::uint32_t width = 720, std::uint32_t at_40 = 0) {
    std::string video(length, '\0');
    for (std::size_t i = 44; i < length; ++i) {
        video[i] = char('a' + i % 26);
    }
    video.replace(0, 4, "KB2j");
    put_le(video, 20, width, 4);
    put_le(video, 24, 405, 4);
    put_le(video, 40, at_40, 4);
    return video;
}

// The game's video archive holding that clip under its path.
inline std::string video_archive(const std::string& video) {
    return rdar_archive({{std::string(loading_archive::kSourceVideoPath), video}});
}

}  // namespace testing_support
