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

void FrameStepThread::Post(float dt) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ == posted_; });
    dt_ = dt;
    ++posted_;
    changed_.notify_all();
}

void FrameStepThread::Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ == posted_; });
}

void FrameStepThread::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stop_ || done_ != posted_; });
        if (stop_) return;
        float dt = dt_;
        lock.unlock();
        {
            std::shared_lock running(CodePatchGate());
            step_(dt);
        }
        lock.lock();
        ++done_;
        changed_.notify_all();
    }
}

}  // namespace Engine
