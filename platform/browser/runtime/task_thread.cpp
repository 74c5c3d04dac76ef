#include "platform/browser/runtime/task_thread.h"

#include <future>

namespace BrowserRuntime {

void TaskThread::Start() {
    std::lock_guard lock(mutex_);
    if (running_) return;
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    id_ = thread_.get_id();
}

void TaskThread::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && !IsCurrent()) thread_.join();
    std::lock_guard lock(mutex_);
    running_ = false;
    id_ = {};
}

bool TaskThread::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (!running_ || stopping_) return false;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void TaskThread::RunAndWait(const std::function<void()>& task) {
    if (IsCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    if (!Post([&] {
            task();
            done.set_value();
        }))
        return;
    finished.wait();
}

void TaskThread::Loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

}  // namespace BrowserRuntime
