#pragma once
// The overlay blend of 8-bit texels in integers: out = src + dst × (255 − src.a) / 255, rounded to
// nearest and capped at 255, for each channel and alpha. It gives exactly what the blender's
// float formula gives for 8-bit unsigned-normalised texels, four at a time.
#include <cstdint>

namespace Gpu {

// Blends `count` premultiplied source texels over as many target texels, in place. The source's
// red and blue bytes trade places first when `swapRedBlue` (a BGRA page over an RGBA target).
void BlendRow8(const uint8_t* source, uint8_t* target, uint32_t count, bool swapRedBlue);

}  // namespace Gpu
