#pragma once
// Inside voice: the synthetic test tone, sent like speech in place of the microphone: a voice-like
// buzz of 180 Hz with vibrato and three harmonics, pulsing four times a second.
#include <vector>

namespace Voice {

struct ToneState {
    float remaining = 0;    // seconds still to play
    float accumulator = 0;  // samples owed to the ticks so far
    float time = 0;         // never reset
    double phase = 0;       // never reset
};

// Starts the tone for `seconds`, held to 0..30.
void StartTone(ToneState& tone, float seconds);

// The tick's share of the tone: counts down `dt` and appends whole 960-sample frames for the
// samples owed.
void ToneFrames(ToneState& tone, float dt, std::vector<float>& frames);

}  // namespace Voice
