/*
 * Blends premultiplied texels with integer SSE2 arithmetic. BlendRow8 takes four texels per pass
 * through the vector helpers and hands up to three left over to BlendOne, which does the same
 * steps channel by channel. Both paths round as DivideBy255 does, so a texel's result does not
 * depend on its place in the row.
 */
#include "platform/gpu/blend_rows.h"

#include <emmintrin.h>

#include <algorithm>

namespace Gpu {
namespace {

// round(value / 255) for 0 <= value <= 255 × 255; the same in each 16-bit lane below.
uint32_t DivideBy255(uint32_t value) {
    // For 200 × 127 = 25400, x is 25528, x >> 8 is 99, and 25627 >> 8 gives 100, the nearest to
    // 99.6.
    uint32_t x = value + 128;
    return (x + (x >> 8)) >> 8;
}

__m128i DivideBy255(__m128i value) {
    // The largest sum, 65153 + 254 = 65407, still fits an unsigned 16-bit lane; the shifts must be
    // logical because such values have the top bit set.
    __m128i x = _mm_add_epi16(value, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Bytes 0 and 2 of each texel trade places.
__m128i SwapRedBlue(__m128i texels) {
    const __m128i low = _mm_set1_epi32(0xFF);
    __m128i kept = _mm_and_si128(texels, _mm_set1_epi32(static_cast<int>(0xFF00FF00u)));
    __m128i third = _mm_and_si128(_mm_srli_epi32(texels, 16), low);
    __m128i first = _mm_slli_epi32(_mm_and_si128(texels, low), 16);
    return _mm_or_si128(kept, _mm_or_si128(third, first));
}

// dst × (255 − src.a) / 255 of two texels widened to 16-bit lanes.
__m128i KeptTarget(__m128i source16, __m128i target16) {
    constexpr int kAlphaLane = 0xFF;  // lane 3 of each half into all four
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source16, kAlphaLane), kAlphaLane);
    __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return DivideBy255(_mm_mullo_epi16(target16, inverse));
}

void BlendOne(const uint8_t* source, uint8_t* target, bool swapRedBlue) {
    uint8_t texel[4] = {source[swapRedBlue ? 2 : 0], source[1], source[swapRedBlue ? 0 : 2], source[3]};
    for (int channel = 0; channel < 4; ++channel) {
        uint32_t kept = DivideBy255(uint32_t{target[channel]} * (255u - texel[3]));
        target[channel] = static_cast<uint8_t>(std::min(255u, texel[channel] + kept));
    }
}

}  // namespace

void BlendRow8(const uint8_t* source, uint8_t* target, uint32_t count, bool swapRedBlue) {
    const __m128i zero = _mm_setzero_si128();
    uint32_t done = 0;
    for (; done + 4 <= count; done += 4) {
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + done * 4));
        if (swapRedBlue) src = SwapRedBlue(src);
        auto* out = reinterpret_cast<__m128i*>(target + done * 4);
        __m128i dst = _mm_loadu_si128(out);
        __m128i low = KeptTarget(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
        __m128i high = KeptTarget(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
        // Each lane holds 0 to 255, so packing changes nothing. The saturating add is the cap that
        // std::min makes in BlendOne: 180 + 100 stores 255.
        _mm_storeu_si128(out, _mm_adds_epu8(src, _mm_packus_epi16(low, high)));
    }
    for (; done < count; ++done) BlendOne(source + done * 4, target + done * 4, swapRedBlue);
}

}  // namespace Gpu
