/*
 * Converts single texels between their stored bytes and a float Color, and tells which formats can
 * be stored and viewed. The exported functions first reduce a format to its Family, which fixes
 * the byte layout, and then look at the exact format only for sRGB encoding and for a missing
 * alpha channel. The half-float conversions work on the bits directly and serve the 16-bit layout.
 * Nothing here keeps state.
 */
#include "platform/gpu/formats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Gpu {
namespace {

// One value per byte layout. Typeless, plain and sRGB variants share a value because their bytes
// lie alike.
enum class Family { None, Rgba16Float, Rgb10A2, Rgba8, Bgra8 };

Family FamilyOf(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R16G16B16A16_TYPELESS:
        case DXGI_FORMAT_R16G16B16A16_FLOAT: return Family::Rgba16Float;
        case DXGI_FORMAT_R10G10B10A2_TYPELESS:
        case DXGI_FORMAT_R10G10B10A2_UNORM: return Family::Rgb10A2;
        case DXGI_FORMAT_R8G8B8A8_TYPELESS:
        case DXGI_FORMAT_R8G8B8A8_UNORM:
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB: return Family::Rgba8;
        case DXGI_FORMAT_B8G8R8A8_UNORM:
        case DXGI_FORMAT_B8G8R8X8_UNORM:
        case DXGI_FORMAT_B8G8R8A8_TYPELESS:
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB: return Family::Bgra8;
        default: return Family::None;
    }
}

// Must name each typeless format that FamilyOf knows; one left out would count as a typed view.
bool Typeless(DXGI_FORMAT format) {
    return format == DXGI_FORMAT_R16G16B16A16_TYPELESS || format == DXGI_FORMAT_R10G10B10A2_TYPELESS ||
           format == DXGI_FORMAT_R8G8B8A8_TYPELESS || format == DXGI_FORMAT_B8G8R8A8_TYPELESS;
}

bool Srgb(DXGI_FORMAT format) {
    return format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
}

float SrgbToLinear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
float LinearToSrgb(float v) { return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; }

float Unorm(uint32_t bits, uint32_t maximum) { return static_cast<float>(bits) / static_cast<float>(maximum); }

// Expects a value from 0 to 1 and rounds halves up: 0.5 with maximum 255 gives 127.5 and so 128.
// Returning early for 1 and above keeps infinity away from lround and the result within its bit
// field.
uint32_t ToUnorm(float value, uint32_t maximum) {
    if (!(value > 0.0f)) return 0;  // negative and not-a-number
    if (value >= 1.0f) return maximum;
    return static_cast<uint32_t>(std::lround(value * static_cast<float>(maximum)));
}

}  // namespace

// Typeless formats have a size too, since they share a family with their typed ones.
uint32_t TexelBytes(DXGI_FORMAT format) {
    switch (FamilyOf(format)) {
        case Family::Rgba16Float: return 8;
        case Family::None: return 0;
        default: return 4;
    }
}

// Typed storage accepts only its own format, while typeless storage accepts any typed format of
// its family. So format 27 can be viewed as 28 or 29, but 28 cannot be viewed as 29. The first
// test comes before the comparison, so that an unknown format does not fit even itself.
bool ViewFits(DXGI_FORMAT storage, DXGI_FORMAT view) {
    if (Typeless(view) || FamilyOf(view) == Family::None) return false;
    if (storage == view) return true;
    if (!Typeless(storage)) return false;
    return FamilyOf(storage) == FamilyOf(view);
}

Color LoadTexel(const uint8_t* texel, DXGI_FORMAT view) {
    Color c;
    switch (FamilyOf(view)) {
        case Family::Rgba16Float: {
            uint16_t h[4];
            // Copying avoids reading two-byte values through a pointer that may not be aligned for
            // them.
            std::memcpy(h, texel, sizeof h);
            return {HalfToFloat(h[0]), HalfToFloat(h[1]), HalfToFloat(h[2]), HalfToFloat(h[3])};
        }
        case Family::Rgb10A2: {
            uint32_t v;
            std::memcpy(&v, texel, sizeof v);
            // Red is in the lowest ten bits and alpha in the top two: 0xC00003FF gives red 1,
            // green 0, blue 0 and alpha 1.
            return {Unorm(v & 0x3FF, 1023), Unorm((v >> 10) & 0x3FF, 1023), Unorm((v >> 20) & 0x3FF, 1023),
                    Unorm(v >> 30, 3)};
        }
        case Family::Rgba8: c = {Unorm(texel[0], 255), Unorm(texel[1], 255), Unorm(texel[2], 255), Unorm(texel[3], 255)}; break;
        case Family::Bgra8: c = {Unorm(texel[2], 255), Unorm(texel[1], 255), Unorm(texel[0], 255), Unorm(texel[3], 255)}; break;
        case Family::None: return c;
    }
    if (view == DXGI_FORMAT_B8G8R8X8_UNORM) c.a = 1.0f;
    // Runs after the bytes are sorted into r, g, b, so it serves both byte orders. Alpha is stored
    // linearly and is passed on as it is.
    if (Srgb(view)) c = {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a};
    return c;
}

void StoreTexel(uint8_t* texel, DXGI_FORMAT view, const Color& color) {
    Color c = color;
    if (Srgb(view)) c = {LinearToSrgb(std::clamp(c.r, 0.0f, 1.0f)), LinearToSrgb(std::clamp(c.g, 0.0f, 1.0f)),
                         LinearToSrgb(std::clamp(c.b, 0.0f, 1.0f)), c.a};
    switch (FamilyOf(view)) {
        case Family::Rgba16Float: {
            uint16_t h[4] = {FloatToHalf(c.r), FloatToHalf(c.g), FloatToHalf(c.b), FloatToHalf(c.a)};
            std::memcpy(texel, h, sizeof h);
            return;
        }
        case Family::Rgb10A2: {
            // ToUnorm never exceeds its maximum, so the four fields cannot spill into each other.
            uint32_t v = ToUnorm(c.r, 1023) | ToUnorm(c.g, 1023) << 10 | ToUnorm(c.b, 1023) << 20 | ToUnorm(c.a, 3) << 30;
            std::memcpy(texel, &v, sizeof v);
            return;
        }
        case Family::Rgba8:
            texel[0] = static_cast<uint8_t>(ToUnorm(c.r, 255));
            texel[1] = static_cast<uint8_t>(ToUnorm(c.g, 255));
            texel[2] = static_cast<uint8_t>(ToUnorm(c.b, 255));
            texel[3] = static_cast<uint8_t>(ToUnorm(c.a, 255));
            return;
        case Family::Bgra8:
            texel[0] = static_cast<uint8_t>(ToUnorm(c.b, 255));
            texel[1] = static_cast<uint8_t>(ToUnorm(c.g, 255));
            texel[2] = static_cast<uint8_t>(ToUnorm(c.r, 255));
            texel[3] = view == DXGI_FORMAT_B8G8R8X8_UNORM ? 255 : static_cast<uint8_t>(ToUnorm(c.a, 255));
            return;
        case Family::None: return;
    }
}

// Rebases the exponent from 127 to 15 and drops 13 mantissa bits. For 1.0 the exponent field is
// 127, e is 15 and the result 0x3C00.
uint16_t FloatToHalf(float value) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    uint32_t exponent = (bits >> 23) & 0xFF;
    uint32_t mantissa = bits & 0x7FFFFF;
    // A not-a-number loses its payload but keeps a mantissa bit set, without which it would read
    // as infinity.
    if (exponent == 0xFF) return sign | 0x7C00 | (mantissa ? 0x200 : 0);
    int e = static_cast<int>(exponent) - 127 + 15;
    if (e >= 31) return sign | 0x7C00;
    if (e <= 0) {
        // Below 2^-25 even rounding cannot reach the smallest half, so only the sign is left. This
        // also keeps the shift below within 14 to 24.
        if (e < -10) return sign;
        // Subnormal: shift the full mantissa (with its hidden bit) into place, rounding to even.
        uint32_t full = mantissa | 0x800000;
        uint32_t shift = static_cast<uint32_t>(14 - e);
        uint32_t half = full >> shift;
        uint32_t rest = full & ((1u << shift) - 1);
        uint32_t midpoint = 1u << (shift - 1);
        if (rest > midpoint || (rest == midpoint && (half & 1))) ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = static_cast<uint32_t>(e) << 10 | mantissa >> 13;
    uint32_t rest = mantissa & 0x1FFF;
    // For 65520 the half is 0x7BFF with a tie, so it goes up to 0x7C00, which is infinity.
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;  // may carry into the exponent: still right
    return static_cast<uint16_t>(sign | half);
}

float HalfToFloat(uint16_t half) {
    uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000 | mantissa << 13);
    if (exponent == 0) {
        // A half with exponent 0 has no hidden bit and counts in steps of 2^-24. Negating the
        // float keeps the sign of zero.
        float magnitude = std::ldexp(static_cast<float>(mantissa), -24);
        return sign ? -magnitude : magnitude;
    }
    // Adding 112 turns a bias of 15 into one of 127.
    return std::bit_cast<float>(sign | (exponent + 112) << 23 | mantissa << 13);
}

}  // namespace Gpu
