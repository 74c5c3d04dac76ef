#pragma once
// Inside voice: one heard speaker, with its decoder, its queue of decoded samples and its gains.
#include <array>
#include <cstddef>
#include <cstdint>

#include "plugin/voice/coder.h"
#include "plugin/voice/radio_filter.h"

namespace Voice {

// The newest samples of a speaker, at most kCapacity: a push beyond drops the oldest.
class SampleQueue {
public:
    static constexpr size_t kCapacity = 14400;  // 300 ms

    void Push(const float* samples, size_t count);
    // The oldest sample; only when not empty.
    float Pop();
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

private:
    std::array<float, kCapacity> samples_{};
    size_t head_ = 0;  // the oldest
    size_t size_ = 0;
};

struct Speaker {
    Decoder decoder;
    SampleQueue queue;
    bool playing = false;  // starts once kStartSamples are queued, stops when the queue runs dry
    float targetLeft = 0;
    float targetRight = 0;
    float currentLeft = 0;
    float currentRight = 0;
    int lastSequence = -1;
    double lastFrameTime = 0;  // Voice::Clock seconds
    bool radio = false;        // the last packet came over the radio
    bool positional = true;    // placed by its position; else heard at a fixed level unpanned
    RadioFilterState filter{};
};

inline constexpr size_t kStartSamples = 2880;  // 60 ms

}  // namespace Voice
