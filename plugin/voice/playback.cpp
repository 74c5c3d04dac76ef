// Voice's playback device callback: every speaker's queue mixed into the stereo output with its
// gains ramped over the period, then the output volume. A speaker starts once 60 ms are queued
// and waits for 60 ms again when its queue runs dry.
#include <algorithm>

#include "plugin/voice/state.h"

namespace Voice {
namespace {

void MixSpeaker(Speaker& speaker, float* output, ma_uint32 frames) {
    if (!speaker.playing) {
        if (speaker.queue.Size() < kStartSamples) return;
        speaker.playing = true;
    }
    size_t count = std::min<size_t>(speaker.queue.Size(), frames);
    float stepLeft = (speaker.targetLeft - speaker.currentLeft) / static_cast<float>(frames);
    float stepRight = (speaker.targetRight - speaker.currentRight) / static_cast<float>(frames);
    float left = speaker.currentLeft;
    float right = speaker.currentRight;
    for (size_t i = 0; i < count; ++i) {
        float sample = speaker.queue.Pop();
        left += stepLeft;
        right += stepRight;
        output[2 * i] += left * sample;
        output[2 * i + 1] += right * sample;
    }
    speaker.currentLeft = speaker.targetLeft;
    speaker.currentRight = speaker.targetRight;
    if (speaker.queue.Empty()) speaker.playing = false;
}

}  // namespace

void PlaybackCallback(ma_device*, void* output, const void*, ma_uint32 frameCount) {
    auto* samples = static_cast<float*>(output);
    std::fill(samples, samples + 2 * static_cast<size_t>(frameCount), 0.0f);
    VoiceState& state = State();
    std::lock_guard lock(state.lock);
    for (auto& [id, speaker] : state.speakers) MixSpeaker(speaker, samples, frameCount);
    const float volume = state.outvol.load();
    for (size_t i = 0; i < 2 * static_cast<size_t>(frameCount); ++i) {
        samples[i] = std::clamp(samples[i] * volume, -1.0f, 1.0f);
    }
}

}  // namespace Voice
