/*
 * Synthesises the test tone sample by sample and hands it out in whole frames, carrying the
 * remainder in the ToneState from tick to tick.
 */
#include "plugin/voice/tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plugin/voice/coder.h"

namespace Voice {
namespace {

float NextSample(ToneState& tone) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    tone.time += 1.0f / kSampleRate;
    double frequency = 180 + 25 * std::sin(1.7 * tone.time);
    // Adding up the phase keeps the wave unbroken while the vibrato moves the frequency between
    // 155 and 205 Hz.
    tone.phase += kTwoPi * frequency / kSampleRate;
    double voice = 0.5 * std::sin(tone.phase) + 0.25 * std::sin(2 * tone.phase) + 0.12 * std::sin(3 * tone.phase);
    double pulse = 0.5 + 0.5 * std::sin(kTwoPi * 4 * tone.time);
    return static_cast<float>(voice * pulse * 0.4);
}

}  // namespace

void StartTone(ToneState& tone, float seconds) {
    tone.remaining = seconds > 0 ? std::min(seconds, 30.0f) : 0;  // NaN plays nothing too
    tone.accumulator = 0;
}

void ToneFrames(ToneState& tone, float dt, std::vector<float>& frames) {
    tone.remaining -= dt;
    // A tick of 0.03 s owes 1440 samples: one frame goes out and 480 stay owed.
    tone.accumulator += dt * kSampleRate;
    while (tone.accumulator >= kFrameSamples) {
        tone.accumulator -= kFrameSamples;
        for (int i = 0; i < kFrameSamples; ++i) frames.push_back(NextSample(tone));
    }
}

}  // namespace Voice
