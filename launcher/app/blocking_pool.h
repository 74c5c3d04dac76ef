#pragma once
// The pool on which command bodies do their blocking work (files, the registry, processes,
// dialogs, the network). It never makes a body wait behind another: a body that finds no idle
// thread gets a new one, so a login that waits minutes holds up nothing else. Idle threads end
// after a while; beyond the thread limit, bodies wait in order for the next free thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace app {

class BlockingPool {
public:
    static constexpr std::size_t kDefaultThreadLimit = 512;
    static constexpr std::chrono::seconds kDefaultIdleLimit{10};

    explicit BlockingPool(std::size_t thread_limit = kDefaultThreadLimit,
                          std::chrono::milliseconds idle_limit = kDefaultIdleLimit);
    // Waits for every submitted job to end.
    ~BlockingPool();
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    // Runs `job` on a thread of the pool; false (nothing runs) when the pool has no thread and
    // none can be started.
    bool submit(std::function<void()> job);

    // Threads alive now, busy or idle; and of those the idle ones.
    std::size_t threads() const;
    std::size_t idle() const;

private:
    void work();

    const std::size_t thread_limit_;
    const std::chrono::milliseconds idle_limit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ended_;
    std::deque<std::function<void()>> jobs_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// The process's pool.
BlockingPool& blocking_pool();

}  // namespace app
