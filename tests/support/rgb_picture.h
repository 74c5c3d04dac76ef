#pragma once
// Pictures that the stand-in game and the plug-in write (the stand-in's frame dumps, the
// screenshots), read back as 8-bit RGB for tests to look at.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace TestSupport {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel; empty when unreadable

    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// A binary PPM with 255 as its largest value.
RgbPicture ReadPpm(const std::filesystem::path& file);
RgbPicture ReadJpeg(const std::filesystem::path& file);

}  // namespace TestSupport
