#include "platform/gpu/rasterizer.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/resource.h"

namespace Gpu {
namespace {

float SrgbToLinear(float s) { return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f); }

// The first and one-past-last pixel whose centre lies in [from, to).
void PixelSpan(float from, float to, long lowest, long limit, long* first, long* end) {
    *first = std::max(lowest, static_cast<long>(std::ceil(from - 0.5f)));
    *end = std::min(limit, static_cast<long>(std::ceil(to - 0.5f)));
}

uint32_t TexelIndex(float coordinate, uint32_t size) {
    float scaled = std::floor(coordinate * static_cast<float>(size));
    return static_cast<uint32_t>(std::clamp(scaled, 0.0f, static_cast<float>(size - 1)));
}

// A texel of all zero bits is transparent black in every format drawn here.
bool Transparent(const uint8_t* texel, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i) {
        if (texel[i]) return false;
    }
    return true;
}

}  // namespace

Color ShadeOverlayTexel(const Color& c, uint32_t mode) {
    if (mode != 1) return c;
    float r = 0, g = 0, b = 0;
    if (c.a > 0) {
        r = SrgbToLinear(c.r / c.a);
        g = SrgbToLinear(c.g / c.a);
        b = SrgbToLinear(c.b / c.a);
    }
    return {r * c.a * 2.5f, g * c.a * 2.5f, b * c.a * 2.5f, c.a};
}

void DrawOverlayTriangle(const DrawCommand& draw) {
    const D3D12_VIEWPORT& vp = draw.viewport;
    if (vp.Width <= 0 || vp.Height <= 0) return;
    long left, right, top, bottom;
    PixelSpan(vp.TopLeftX, vp.TopLeftX + vp.Width, std::max(0L, long{draw.scissor.left}),
              std::min(long{draw.target->Width()}, long{draw.scissor.right}), &left, &right);
    PixelSpan(vp.TopLeftY, vp.TopLeftY + vp.Height, std::max(0L, long{draw.scissor.top}),
              std::min(long{draw.target->Height()}, long{draw.scissor.bottom}), &top, &bottom);

    Resource* texture = draw.texture;
    uint32_t targetTexel = draw.target->TexelSize();
    for (long y = top; y < bottom; ++y) {
        float v = (static_cast<float>(y) + 0.5f - vp.TopLeftY) / vp.Height;
        const uint8_t* textureRow = texture->Bytes() + size_t{TexelIndex(v, texture->Height())} * texture->RowBytes();
        uint8_t* targetRow = draw.target->Bytes() + static_cast<size_t>(y) * draw.target->RowBytes();
        for (long x = left; x < right; ++x) {
            float u = (static_cast<float>(x) + 0.5f - vp.TopLeftX) / vp.Width;
            const uint8_t* texel = textureRow + size_t{TexelIndex(u, texture->Width())} * texture->TexelSize();
            if (Transparent(texel, texture->TexelSize())) continue;  // out = dst exactly
            Color src = ShadeOverlayTexel(LoadTexel(texel, draw.textureView), draw.mode);
            uint8_t* out = targetRow + static_cast<size_t>(x) * targetTexel;
            Color dst = LoadTexel(out, draw.targetView);
            float keep = 1.0f - src.a;
            StoreTexel(out, draw.targetView,
                       {src.r + dst.r * keep, src.g + dst.g * keep, src.b + dst.b * keep, src.a + dst.a * keep});
        }
    }
}

}  // namespace Gpu
