#pragma once
// Inside voice: the "radio" sound of voices sent with the radio key: a 350 Hz high-pass and a
// 3200 Hz low-pass second-order section (48 kHz), then a soft saturation.
#include <array>
#include <cstddef>

namespace Voice {

// Per section its last two inputs and outputs: x1, x2, y1, y2 of the high-pass, then of the
// low-pass. Zero for a fresh burst.
using RadioFilterState = std::array<float, 8>;

// Filters the samples in place.
void RadioFilter(RadioFilterState& state, float* samples, size_t count);

}  // namespace Voice
