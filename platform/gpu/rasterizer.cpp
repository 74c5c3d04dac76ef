/*
 * Draws a texture over the viewport rectangle and blends it into the target's memory. The
 * rectangle is first cut down by viewport, scissor, target size and the texture's non-zero
 * content, and only then are pixels touched. From there either whole rows go to BlendRow8, or each
 * pixel is sampled, shaded and blended through floating-point colours. A change to the blend
 * arithmetic has to be made on both paths.
 */
#include "platform/gpu/rasterizer.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/blend_rows.h"
#include "platform/gpu/resource.h"

namespace Gpu {
namespace {

// The sRGB decoding curve, linear near black and a power above: 0.5 becomes about 0.214, while 0
// and 1 stay as they are.
float SrgbToLinear(float s) { return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f); }

// The first and one-past-last pixel whose centre lies in [from, to).
void PixelSpan(float from, float to, long lowest, long limit, long* first, long* end) {
    *first = std::max(lowest, static_cast<long>(std::ceil(from - 0.5f)));
    *end = std::min(limit, static_cast<long>(std::ceil(to - 0.5f)));
}

// With 4 texels, coordinate 1.0 scales to 4 and is clamped to 3. Clamping happens before the
// conversion because turning a negative float into an unsigned integer is undefined. The size must
// be at least 1.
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

// The pixel span of `span` narrowed to the pixels that may sample texels from..to of a texture
// `size` texels long that the viewport stretches over `extent` pixels from `origin`; one pixel
// of margin each side keeps the rounding of the sample points out of it.
void NarrowToTexels(float origin, float extent, uint32_t size, uint32_t from, uint32_t to, long* first, long* end) {
    // Pixels per texel. With 100 texels over 200 pixels from origin 0 the scale is 2, so texels
    // 10..20 allow pixels 19 up to, but not including, 41. The max and min can only shrink the
    // span passed in.
    float scale = extent / static_cast<float>(size);
    *first = std::max(*first, static_cast<long>(std::floor(origin + static_cast<float>(from) * scale)) - 1);
    *end = std::min(*end, static_cast<long>(std::ceil(origin + static_cast<float>(to) * scale)) + 1);
}

bool IsEightBit(DXGI_FORMAT view) { return view == DXGI_FORMAT_B8G8R8A8_UNORM || view == DXGI_FORMAT_R8G8B8A8_UNORM; }

// The overlay's own case: an 8-bit page drawn texel for pixel over an 8-bit target.
bool OneToOneEightBit(const DrawCommand& draw) {
    // Mode must be 0 because BlendRow8 is given no mode, and the zero origin makes pixel x, y the
    // same as texel x, y.
    const D3D12_VIEWPORT& vp = draw.viewport;
    return draw.mode == 0 && IsEightBit(draw.textureView) && IsEightBit(draw.targetView) && vp.TopLeftX == 0 &&
           vp.TopLeftY == 0 && vp.Width == static_cast<float>(draw.texture->Width()) &&
           vp.Height == static_cast<float>(draw.texture->Height());
}

void BlendPixel(const DrawCommand& draw, const uint8_t* texel, uint8_t* out) {
    // Shading comes before blending, as the blend needs the final premultiplied colour. Source red
    // 0.2 with alpha 0.25 over target red 0.4 gives 0.2 + 0.4 × 0.75 = 0.5.
    Color src = ShadeOverlayTexel(LoadTexel(texel, draw.textureView), draw.mode);
    Color dst = LoadTexel(out, draw.targetView);
    float keep = 1.0f - src.a;
    StoreTexel(out, draw.targetView, {src.r + dst.r * keep, src.g + dst.g * keep, src.b + dst.b * keep, src.a + dst.a * keep});
}

}  // namespace

Color ShadeOverlayTexel(const Color& c, uint32_t mode) {
    if (mode != 1) return c;
    float r = 0, g = 0, b = 0;
    // The curve is not linear, so colour is divided by alpha before it and multiplied again after:
    // red 0.25 at alpha 0.5 decodes from 0.5 to 0.214 and ends near 0.27. Zero alpha skips the
    // division and leaves black.
    if (c.a > 0) {
        r = SrgbToLinear(c.r / c.a);
        g = SrgbToLinear(c.g / c.a);
        b = SrgbToLinear(c.b / c.a);
    }
    return {r * c.a * 2.5f, g * c.a * 2.5f, b * c.a * 2.5f, c.a};
}

void DrawOverlayTriangle(const DrawCommand& draw) {
    const D3D12_VIEWPORT& vp = draw.viewport;
    Resource* texture = draw.texture;
    const TexelBox& content = texture->content;
    // Width and height are divisors further down, so they must be positive.
    if (vp.Width <= 0 || vp.Height <= 0 || content.Empty()) return;
    long left, right, top, bottom;
    // The limits from target and scissor keep later row pointers inside the target. A viewport
    // from 0 to 10.5 covers pixels 0 to 9, since the centre of pixel 10 lies exactly on the
    // excluded end.
    PixelSpan(vp.TopLeftX, vp.TopLeftX + vp.Width, std::max(0L, long{draw.scissor.left}),
              std::min(long{draw.target->Width()}, long{draw.scissor.right}), &left, &right);
    PixelSpan(vp.TopLeftY, vp.TopLeftY + vp.Height, std::max(0L, long{draw.scissor.top}),
              std::min(long{draw.target->Height()}, long{draw.scissor.bottom}), &top, &bottom);
    NarrowToTexels(vp.TopLeftX, vp.Width, texture->Width(), content.left, content.right, &left, &right);
    NarrowToTexels(vp.TopLeftY, vp.Height, texture->Height(), content.top, content.bottom, &top, &bottom);
    if (left >= right || top >= bottom) return;

    uint32_t targetTexel = draw.target->TexelSize();
    const uint8_t* textureBytes = texture->Bytes();
    if (OneToOneEightBit(draw)) {
        // The two accepted formats differ only in the order of red and blue.
        bool swap = draw.textureView != draw.targetView;
        for (long y = top; y < bottom; ++y) {
            const uint8_t* textureRow = textureBytes + static_cast<size_t>(y) * texture->RowBytes();
            uint8_t* targetRow = draw.target->Bytes() + static_cast<size_t>(y) * draw.target->RowBytes();
            // The span already lies within the viewport, which here equals the texture, so one
            // offset of four bytes per texel is valid in both rows.
            BlendRow8(textureRow + left * 4, targetRow + left * 4, static_cast<uint32_t>(right - left), swap);
        }
        return;
    }
    for (long y = top; y < bottom; ++y) {
        // Samples at the pixel's centre. v does not depend on x, so the texture row is looked up
        // once per line.
        float v = (static_cast<float>(y) + 0.5f - vp.TopLeftY) / vp.Height;
        const uint8_t* textureRow = textureBytes + size_t{TexelIndex(v, texture->Height())} * texture->RowBytes();
        uint8_t* targetRow = draw.target->Bytes() + static_cast<size_t>(y) * draw.target->RowBytes();
        for (long x = left; x < right; ++x) {
            float u = (static_cast<float>(x) + 0.5f - vp.TopLeftX) / vp.Width;
            const uint8_t* texel = textureRow + size_t{TexelIndex(u, texture->Width())} * texture->TexelSize();
            if (Transparent(texel, texture->TexelSize())) continue;  // out = dst exactly
            BlendPixel(draw, texel, targetRow + static_cast<size_t>(x) * targetTexel);
        }
    }
}

}  // namespace Gpu
