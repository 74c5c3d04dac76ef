#pragma once
// The engine's camera thread: a camera frame for each game frame, beside the game thread, in
// which it asks whether the outside vehicle camera may be used (vehicle_camera.h). Frames handed
// over while it is still busy make one camera frame.
#include <atomic>
#include <cstdint>

#include "platform/engine/frame_step_thread.h"
#include "platform/engine/vehicle_camera.h"

namespace Engine {

class CameraThread {
public:
    // Game thread: one more camera frame is due; Finish waits until it has run.
    void Frame() { thread_.Post(0); }
    void Finish() { thread_.Finish(); }

    // Any thread: camera frames run, and those in which the outside camera was allowed.
    uint64_t Frames() const { return frames_.load(); }
    uint64_t OutsideAllowed() const { return allowed_.load(); }

private:
    std::atomic<uint64_t> frames_{0};
    std::atomic<uint64_t> allowed_{0};
    FrameStepThread thread_{[this](float) {
        if (AskOutsideCamera()) ++allowed_;
        ++frames_;
    }};
};

}  // namespace Engine
