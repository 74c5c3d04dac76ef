/*
 * Runs each sample through the high-pass, then the low-pass, then the saturation. The caller's
 * state carries both sections' memory, so passing it on from frame to frame keeps the sound
 * continuous.
 */
#include "plugin/voice/radio_filter.h"

#include <cmath>

namespace Voice {
namespace {

struct Biquad {
    float b0, b1, b2, a1, a2;
};

// The cookbook formulas with Q = 1 / 1.414, normalised by a0.
Biquad Section(double omega, bool highPass) {
    double cosine = std::cos(omega);
    double alpha = std::sin(omega) / 1.414;
    double a0 = 1 + alpha;
    double b0 = (highPass ? 1 + cosine : 1 - cosine) / 2 / a0;
    double b1 = (highPass ? -(1 + cosine) : 1 - cosine) / a0;
    return {static_cast<float>(b0), static_cast<float>(b1), static_cast<float>(b0),
            static_cast<float>(-2 * cosine / a0), static_cast<float>((1 - alpha) / a0)};
}

const Biquad& HighPass() {
    // 2 pi x 350 / 48000, so the value is tied to the sample rate; the section is computed once,
    // on first use.
    static const Biquad section = Section(0.045814894, true);  // 350 Hz
    return section;
}

const Biquad& LowPass() {
    static const Biquad section = Section(0.41887903, false);  // 3200 Hz
    return section;
}

// Direct form I; `s` holds x1, x2, y1, y2.
float Run(const Biquad& f, float* s, float x) {
    float y = f.b0 * x + f.b1 * s[0] + f.b2 * s[1] - f.a1 * s[2] - f.a2 * s[3];
    s[1] = s[0];
    s[0] = x;
    s[3] = s[2];
    s[2] = y;
    return y;
}

}  // namespace

void RadioFilter(RadioFilterState& state, float* samples, size_t count) {
    const Biquad& highPass = HighPass();
    const Biquad& lowPass = LowPass();
    for (size_t i = 0; i < count; ++i) {
        float y = Run(lowPass, &state[4], Run(highPass, &state[0], samples[i]));
        // tanh bounds the output to 0.75 either way, while quiet samples are raised by about 2.2 x
        // 0.75 = 1.65.
        samples[i] = std::tanh(2.2f * y) * 0.75f;
    }
}

}  // namespace Voice
