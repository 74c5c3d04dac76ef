#pragma once
// An engine thread that runs steps that the game thread hands it, beside the game thread (the
// physics, the camera). The game thread never waits for it: a step handed over while the thread
// still runs the one before is added to the next step it starts, as an engine thread that falls
// behind takes the time it missed in one step. Finish waits until the thread has run every step
// handed over; RunStep hands over a step and waits for it, for work the frame needs done before
// it ends (the AI, the animation). While it runs a step the thread holds the code patch gate
// (code_stub.h) shared.
#include <condition_variable>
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

    // Game thread: whether the thread has run every step handed over and waits for the next.
    bool Idle();
    // Game thread: a step of dt is due.
    void Post(float dt);
    void Finish();
    void RunStep(float dt);

private:
    void Run();

    std::function<void(float)> step_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool due_ = false;       // a step waits to start
    bool running_ = false;   // a step runs
    float dueDt_ = 0;        // the time of the steps that wait, together
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Engine
