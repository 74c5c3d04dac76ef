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

// The thread waits only for an empty queue: a task added to others finds it awake.
bool TaskThread::Post(std::function<void()> task) {
    bool wasEmpty;
    {
        std::lock_guard lock(mutex_);
        if (!running_ || stopping_) return false;
        wasEmpty = tasks_.empty();
        tasks_.push_back(std::move(task));
    }
    if (wasEmpty) wake_.notify_one();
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

// Takes every waiting task at once: a thread that posts many tasks meets the lock seldom.
void TaskThread::Loop() {
    std::deque<std::function<void()>> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            batch.swap(tasks_);
        }
        for (std::function<void()>& task : batch) task();
        batch.clear();
    }
}

}  // namespace BrowserRuntime
