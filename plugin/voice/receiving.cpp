// Voice's receiving side: frames of other players (and the local echo) decoded per speaker into
// its queue, with loss concealment and forward error correction inside a burst, the radio filter
// for radio voices, and the list of who speaks now.
#include <string>

#include "plugin/core/base/log.h"
#include "plugin/voice/state.h"
#include "plugin/voice/voice.h"

namespace Voice {
namespace {

constexpr size_t kMostSpeakers = 64;
constexpr double kBurstGap = 0.5;         // seconds between frames that still continue a burst
constexpr double kSpeakingWindow = 0.35;  // seconds a speaker is listed after its last frame

// The speaker's entry, made on its first frame; null when the table is full.
Speaker* FindOrAdd(VoiceState& state, uint64_t id) {
    auto found = state.speakers.find(id);
    if (found != state.speakers.end()) return &found->second;
    if (state.speakers.size() >= kMostSpeakers) {
        if (!state.speakerLimitLogged) {
            Vantorel::Log::Warning("[voice] %zu speakers heard, frames of further speakers are dropped", kMostSpeakers);
        }
        state.speakerLimitLogged = true;
        return nullptr;
    }
    state.speakerLimitLogged = false;  // room again: the next time the table fills is logged too
    Speaker& speaker = state.speakers[id];
    speaker.decoder = MakeDecoder();
    return &speaker;
}

void Conceal(VoiceState& state, Speaker& speaker, int gap, const uint8_t* packet, size_t length) {
    float samples[kFrameSamples];
    state.lost += static_cast<uint64_t>(gap);
    for (int i = 0; i < gap - 1; ++i) {
        int count = opus_decode_float(speaker.decoder.get(), nullptr, 0, samples, kFrameSamples, 0);
        if (count > 0) speaker.queue.Push(samples, static_cast<size_t>(count));
    }
    int count = opus_decode_float(speaker.decoder.get(), packet, static_cast<opus_int32>(length), samples,
                                  kFrameSamples, 1);
    if (count > 0) speaker.queue.Push(samples, static_cast<size_t>(count));
}

}  // namespace

void Receive(uint64_t speaker, uint8_t flags, uint8_t sequence, const uint8_t* bytes, size_t length) {
    if (!State().running || length < 1 || length > kMaxPacketBytes) return;
    Decode(speaker, flags, sequence, bytes, length);
}

void Decode(uint64_t id, uint8_t flags, uint8_t sequence, const uint8_t* packet, size_t length) {
    VoiceState& state = State();
    std::lock_guard lock(state.lock);
    Speaker* speaker = FindOrAdd(state, id);
    if (speaker == nullptr || !speaker->decoder) return;
    double now = Clock();
    double sinceLast = now - speaker->lastFrameTime;
    auto gap = static_cast<uint8_t>(sequence - speaker->lastSequence - 1);
    if (speaker->lastSequence >= 0 && sinceLast < kBurstGap) {
        if (gap > 128) return;  // late or repeated
        if (gap >= 1 && gap <= 3) Conceal(state, *speaker, gap, packet, length);
    }
    if (sinceLast >= kBurstGap) speaker->filter = {};
    speaker->lastSequence = sequence;
    speaker->lastFrameTime = now;
    speaker->radio = (flags & 1) != 0;
    speaker->positional = (flags & 2) == 0;
    float samples[kMaxDecodedSamples];
    int count = opus_decode_float(speaker->decoder.get(), packet, static_cast<opus_int32>(length), samples,
                                  kMaxDecodedSamples, 0);
    if (count <= 0) return;
    if (speaker->radio) RadioFilter(speaker->filter, samples, static_cast<size_t>(count));
    speaker->queue.Push(samples, static_cast<size_t>(count));
    ++state.received;
}

std::string Speakers() {
    VoiceState& state = State();
    std::lock_guard lock(state.lock);
    double now = Clock();
    std::string list;
    for (const auto& [id, speaker] : state.speakers) {
        if (now - speaker.lastFrameTime >= kSpeakingWindow) continue;
        // The scripts know every voice heard without a place as the speaker 0.
        uint64_t shown = speaker.positional ? id : 0;
        list += (list.empty() ? "" : ",") + std::to_string(shown) + (speaker.radio ? ":1" : ":0");
    }
    return list;
}

}  // namespace Voice
