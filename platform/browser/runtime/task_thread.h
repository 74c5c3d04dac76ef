#pragma once
// One of the runtime's own threads (UI or IO): runs posted tasks in order until stopped.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace BrowserRuntime {

class TaskThread {
public:
    TaskThread() = default;
    ~TaskThread() { Stop(); }
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    void Start();
    // Runs what was posted before, then ends the thread. Harmless when not started.
    void Stop();
    // False once stopped: the task is dropped.
    bool Post(std::function<void()> task);
    // Runs the task on this thread and waits for it (runs it at once when called on the thread).
    void RunAndWait(const std::function<void()>& task);
    bool IsCurrent() const { return std::this_thread::get_id() == id_; }

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    bool running_ = false;
    std::thread thread_;
    std::thread::id id_;
};

}  // namespace BrowserRuntime
