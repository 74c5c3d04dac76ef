#pragma once
// Inside voice: where a speaker is heard. A positional speaker's level falls with distance (full
// up to 2.5 m, silent from 28 m), is panned by its side of the listener (less so nearer than
// 4 m) and damped by 0.85 behind; voices without a place (the local echo, voices flagged so) are
// heard at 0.9 and radio voices at 0.85, both unpanned. Gains follow an equal-power law.
#include "plugin/voice/voice.h"

namespace Voice {

struct StereoGain {
    float left;
    float right;
};

// Level `gain` panned by `pan` (-1 left .. 1 right).
StereoGain PannedGain(float gain, float pan);

// A speaker at `speaker` heard by a listener at `listener` facing `yawDegrees` (0 faces +y,
// positive yaw turns toward -x).
StereoGain PositionalGain(Vec listener, float yawDegrees, Vec speaker);

}  // namespace Voice
