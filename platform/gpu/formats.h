#pragma once
// The pixel formats the stand-in stores and draws: 16-bit float RGBA (9, 10), 10-bit RGB with
// 2-bit alpha (23, 24), 8-bit RGBA (27, 28, 29) and BGRA (87, 88, 90, 91). A typeless format
// stores texels; reading or writing them takes one of its typed view formats.
#include <cstdint>

#include "platform/gpu/d3d12.h"

namespace Gpu {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

// Bytes of one texel; 0 for a format the stand-in does not store.
uint32_t TexelBytes(DXGI_FORMAT format);

// Whether a view of `view` may read or write texels stored as `storage` (same family, typed view).
bool ViewFits(DXGI_FORMAT storage, DXGI_FORMAT view);

// A texel as a shader or the blender sees it through a typed view (sRGB views give linear light;
// a format without alpha reads alpha 1), and back.
Color LoadTexel(const uint8_t* texel, DXGI_FORMAT view);
void StoreTexel(uint8_t* texel, DXGI_FORMAT view, const Color& color);

// IEEE half precision, rounding to nearest even; infinities and not-a-number kept.
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);

}  // namespace Gpu
