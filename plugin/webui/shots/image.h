#pragma once
// The screenshot's picture: a back buffer's pixels scaled down to at most 1280 × 720 and turned
// into 24-bit BGR rows (padded to 4 bytes), FP16 scRGB tone-mapped to sRGB on the way.
#include <cstdint>
#include <vector>

namespace Shots {

struct Picture {
    std::vector<uint8_t> rows;  // blue, green, red; each row padded to a multiple of 4 bytes
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t Pitch() const { return (width * 3 + 3) / 4 * 4; }
};

// Box-averages `pixels` (rowPitch bytes a row, DXGI format `format`) down by one factor for both
// axes, the largest that fits 1280 × 720; never up.
Picture Downscale(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                  uint32_t format);

// The sRGB byte for a half-float scRGB value (1.0 = 80 nits, paper white 2.5), with a soft
// shoulder above 80 % so that highlights keep some detail; negative and non-finite give 0.
uint8_t HalfToSrgb8(uint16_t half);

}  // namespace Shots
