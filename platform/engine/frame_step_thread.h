#pragma once
// An engine thread that runs one step for each frame the game thread hands it, beside the game
// thread (the physics, the camera). Handing over a step waits until the thread has ended the one
// before, so that steps never pile up or overlap; Finish waits for the step handed over last.
// While it runs a step the thread holds the code patch gate (code_stub.h) shared.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace Engine {

class FrameStepThread {
public:
    explicit FrameStepThread(std::function<void(float dt)> step);
    FrameStepThread(const FrameStepThread&) = delete;
    FrameStepThread& operator=(const FrameStepThread&) = delete;
    // Ends the step it runs, then the thread.
    ~FrameStepThread();

    void Post(float dt);
    void Finish();

private:
    void Run();

    std::function<void(float)> step_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t posted_ = 0;
    uint64_t done_ = 0;
    float dt_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Engine
