#include "plugin/webui/shots/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Shots {
namespace {

constexpr float kMostWidth = 1280.0f;
constexpr float kMostHeight = 720.0f;

float HalfValue(uint16_t half) {
    int exponent = (half >> 10) & 0x1F;
    int mantissa = half & 0x3FF;
    float sign = (half & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 31)
        return mantissa ? NAN : sign * INFINITY;
    if (exponent == 0)
        return sign * std::ldexp(static_cast<float>(mantissa), -24);
    return sign * std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
}

uint8_t ToneMap(float value) {
    if (!std::isfinite(value))
        return 0;
    float v = std::max(0.0f, value / 2.5f);
    if (v > 0.8f)
        v = 0.8f + (v - 0.8f) * 0.2f / ((v - 0.8f) + 0.2f);
    v = std::min(1.0f, v);
    v = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

const std::array<uint8_t, 65536>& SrgbTable() {
    static const auto* table = [] {
        auto* t = new std::array<uint8_t, 65536>();
        for (uint32_t h = 0; h < t->size(); ++h)
            (*t)[h] = ToneMap(HalfValue(static_cast<uint16_t>(h)));
        return t;
    }();
    return *table;
}

struct Rgb {
    uint32_t r, g, b;
};

Rgb Channels(const uint8_t* p, uint32_t format) {
    switch (format) {
        case 9:
        case 10: {
            uint16_t h[3];
            std::memcpy(h, p, sizeof h);
            const auto& table = SrgbTable();
            return {table[h[0]], table[h[1]], table[h[2]]};
        }
        case 23:
        case 24: {
            uint32_t v;
            std::memcpy(&v, p, sizeof v);
            return {(v >> 2) & 0xFF, (v >> 12) & 0xFF, (v >> 22) & 0xFF};
        }
        case 87:
        case 88:
        case 90:
        case 91:
            return {p[2], p[1], p[0]};
        default:
            return {p[0], p[1], p[2]};
    }
}

uint32_t BytesPerPixel(uint32_t format) {
    return format == 9 || format == 10 ? 8 : 4;
}

// The source span [first, end) behind output index i of n over a source of size s.
void Span(uint32_t i, uint32_t n, uint32_t s, uint32_t* first, uint32_t* end) {
    *first = static_cast<uint32_t>(uint64_t{i} * s / n);
    *end = std::max(*first + 1, static_cast<uint32_t>(uint64_t{i + 1} * s / n));
}

}  // namespace

uint8_t HalfToSrgb8(uint16_t half) {
    return SrgbTable()[half];
}

Picture Downscale(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t rowPitch,
                  uint32_t format) {
    float scale = std::min(
        {1.0f, kMostWidth / static_cast<float>(width), kMostHeight / static_cast<float>(height)});
    Picture out;
    out.width = std::max(1u, static_cast<uint32_t>(static_cast<float>(width) * scale));
    out.height = std::max(1u, static_cast<uint32_t>(static_cast<float>(height) * scale));
    out.rows.assign(size_t{out.Pitch()} * out.height, 0);
    uint32_t bpp = BytesPerPixel(format);
    for (uint32_t y = 0; y < out.height; ++y) {
        uint32_t top, bottom;
        Span(y, out.height, height, &top, &bottom);
        for (uint32_t x = 0; x < out.width; ++x) {
            uint32_t left, right;
            Span(x, out.width, width, &left, &right);
            uint64_t r = 0, g = 0, b = 0;
            for (uint32_t sy = top; sy < bottom; ++sy) {
                const uint8_t* row = pixels + size_t{sy} * rowPitch;
                for (uint32_t sx = left; sx < right; ++sx) {
                    Rgb c = Channels(row + size_t{sx} * bpp, format);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            }
            uint64_t count = uint64_t{bottom - top} * (right - left);
            uint8_t* o = out.rows.data() + size_t{y} * out.Pitch() + size_t{x} * 3;
            o[0] = static_cast<uint8_t>(b / count);
            o[1] = static_cast<uint8_t>(g / count);
            o[2] = static_cast<uint8_t>(r / count);
        }
    }
    return out;
}

}  // namespace Shots
