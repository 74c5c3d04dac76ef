/*
 * Turns the places of speakers into target gains for the left and right channel, which the
 * playback mix then ramps to. UpdatePositions first drops speakers that have gone quiet, gives
 * fixed gains to radio and placeless voices, and collects the rest. It looks those up without the
 * lock, computes their gains, and locks again to store them.
 */
#include "plugin/voice/positions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "plugin/voice/state.h"

namespace Voice {
namespace {

constexpr double kSpeakerLifetime = 20;  // seconds after the last frame
constexpr float kFixedGain = 0.9f;
constexpr float kRadioGain = 0.85f;

float DistanceGain(float distance) {
    if (distance <= 2.5f) return 1;
    if (distance >= 28) return 0;
    // Squared fall-off: at 15.25 m, 12.75 / 25.5 leaves 0.5, so the gain is 0.25.
    float fall = 1 - (distance - 2.5f) / 25.5f;
    return fall * fall;
}

}  // namespace

StereoGain PannedGain(float gain, float pan) {
    // Scaling to 0.8 keeps the far ear audible: a full pan to the right gives 0.446 left and 1.338
    // right.
    float p = std::clamp(pan, -1.0f, 1.0f) * 0.8f;
    return {std::sqrt((1 - p) / 2) * gain * 1.41f, std::sqrt((1 + p) / 2) * gain * 1.41f};
}

StereoGain PositionalGain(Vec listener, float yawDegrees, Vec speaker) {
    float theta = yawDegrees * std::numbers::pi_v<float> / 180;
    float s = std::sin(theta);
    float c = std::cos(theta);
    float dx = speaker.x - listener.x;
    float dy = speaker.y - listener.y;
    float dz = speaker.z - listener.z;
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    float gain = DistanceGain(distance);
    float pan = 0;
    float horizontal = std::sqrt(dx * dx + dy * dy);
    // Nearly above or below the listener there is no usable direction, and the divisions would
    // approach zero.
    if (horizontal > 0.3f) {
        float side = (dx * c + dy * s) / horizontal;
        float forward = (dy * c - dx * s) / horizontal;
        if (forward < 0) gain *= 0.85f;
        // At 2 m the side counts by half, from 4 m fully.
        pan = std::min(distance * 0.25f, 1.0f) * side;
    }
    return PannedGain(gain, pan);
}

void UpdatePositions(Vec listener, float heading, const SpeakerLookup& lookup) {
    VoiceState& state = State();
    // Positions are asked outside the voice lock: the lookup reaches into the session.
    std::vector<uint64_t> placed;
    {
        std::lock_guard lock(state.lock);
        double now = Clock();
        std::erase_if(state.speakers,
                      [now](const auto& entry) { return now - entry.second.lastFrameTime > kSpeakerLifetime; });
        for (auto& [id, speaker] : state.speakers) {
            if (!speaker.positional || speaker.radio) {
                StereoGain fixed = PannedGain(speaker.positional ? kRadioGain : kFixedGain, 0);
                speaker.targetLeft = fixed.left;
                speaker.targetRight = fixed.right;
                continue;
            }
            placed.push_back(id);
        }
    }
    std::vector<StereoGain> gains;
    for (uint64_t id : placed) {
        Vec at;
        gains.push_back(lookup(id, at) ? PositionalGain(listener, heading, at) : StereoGain{0, 0});
    }
    std::lock_guard lock(state.lock);
    for (size_t i = 0; i < placed.size(); ++i) {
        auto found = state.speakers.find(placed[i]);
        // The speaker may have been removed while the lock was free, as Shutdown does.
        if (found == state.speakers.end()) continue;
        found->second.targetLeft = gains[i].left;
        found->second.targetRight = gains[i].right;
    }
}

}  // namespace Voice
