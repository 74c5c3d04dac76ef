/*
 * Keeps a speaker's newest samples in a fixed ring, where writing past the capacity moves the
 * oldest position on.
 */
#include "plugin/voice/speaker.h"

namespace Voice {

void SampleQueue::Push(const float* samples, size_t count) {
    if (count >= kCapacity) {
        // Only the last kCapacity samples can survive: a push of 15000 skips 600.
        samples += count - kCapacity;
        count = kCapacity;
    }
    for (size_t i = 0; i < count; ++i) {
        samples_[(head_ + size_) % kCapacity] = samples[i];
        if (size_ < kCapacity) {
            ++size_;
        } else {
            head_ = (head_ + 1) % kCapacity;
        }
    }
}

float SampleQueue::Pop() {
    float sample = samples_[head_];
    head_ = (head_ + 1) % kCapacity;
    --size_;
    return sample;
}

}  // namespace Voice
