#include "platform/gpu/texel_box.h"

#include <algorithm>
#include <cstring>

namespace Gpu {
namespace {

// Eight bytes at a time: a row of a page is mostly zero and scanned as fast as it is copied.
size_t FirstNonZero(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    for (uint64_t word = 0; at + 8 <= size; at += 8) {
        std::memcpy(&word, bytes + at, 8);
        if (word) break;
    }
    while (at < size && !bytes[at]) ++at;
    return at;
}

// One past the last byte other than zero; 0 when there is none.
size_t EndOfNonZero(const uint8_t* bytes, size_t size) {
    size_t end = size;
    for (uint64_t word = 0; end >= 8; end -= 8) {
        std::memcpy(&word, bytes + end - 8, 8);
        if (word) break;
    }
    while (end > 0 && !bytes[end - 1]) --end;
    return end;
}

}  // namespace

void TexelBox::Grow(const TexelBox& other) {
    if (other.Empty()) return;
    if (Empty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

TexelBox NonZeroBox(const uint8_t* first, size_t pitch, uint32_t width, uint32_t height, uint32_t texelBytes,
                    uint32_t x, uint32_t y) {
    TexelBox box;
    const size_t rowBytes = size_t{width} * texelBytes;
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* bytes = first + row * pitch;
        size_t start = FirstNonZero(bytes, rowBytes);
        if (start == rowBytes) continue;
        size_t end = EndOfNonZero(bytes, rowBytes);
        box.Grow({x + static_cast<uint32_t>(start / texelBytes), y + row,
                  x + static_cast<uint32_t>((end + texelBytes - 1) / texelBytes), y + row + 1});
    }
    return box;
}

}  // namespace Gpu
