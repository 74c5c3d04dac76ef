#pragma once
// A box of texels, columns left up to right - 1 and rows top up to bottom - 1, and where the
// texels of a region differ from all-zero bits, which is transparent black in every format the
// stand-in draws.
#include <cstddef>
#include <cstdint>

namespace Gpu {

struct TexelBox {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;

    bool Empty() const { return left >= right || top >= bottom; }
    // The smallest box that holds both.
    void Grow(const TexelBox& other);
};

// The box of the texels other than zero among `width` × `height` texels of `texelBytes` each,
// whose rows lie `pitch` bytes apart from `first`; in the region's own coordinates, moved by
// (x, y). Empty when every byte is zero.
TexelBox NonZeroBox(const uint8_t* first, size_t pitch, uint32_t width, uint32_t height, uint32_t texelBytes,
                    uint32_t x, uint32_t y);

}  // namespace Gpu
