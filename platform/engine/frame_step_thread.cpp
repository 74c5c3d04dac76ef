/*
 * Passes time steps to a worker under one mutex and one condition variable. Post adds to the
 * waiting time, Run takes all of it and works unlocked, and Finish sleeps until nothing waits or
 * runs.
 */
#include "platform/engine/frame_step_thread.h"

#include <shared_mutex>

#include "platform/engine/code_stub.h"

namespace Engine {

FrameStepThread::FrameStepThread(std::function<void(float dt)> step)
    : step_(std::move(step)), thread_([this] { Run(); }) {}

FrameStepThread::~FrameStepThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool FrameStepThread::Idle() {
    std::lock_guard lock(mutex_);
    return !due_ && !running_;
}

void FrameStepThread::Post(float dt) {
    {
        std::lock_guard lock(mutex_);
        due_ = true;
        dueDt_ += dt;
    }
    changed_.notify_all();
}

void FrameStepThread::Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !due_ && !running_; });
}

void FrameStepThread::RunStep(float dt) {
    Post(dt);
    Finish();
}

void FrameStepThread::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stop_ || due_; });
        if (stop_) return;
        float dt = dueDt_;
        // Posts of 0.25 and 0.5 made during a step become one step of 0.75.
        dueDt_ = 0;
        due_ = false;
        // Set before the lock is released, so Finish cannot see a taken step as finished.
        running_ = true;
        lock.unlock();
        {
            std::shared_lock inside(CodePatchGate());
            step_(dt);
        }
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace Engine
