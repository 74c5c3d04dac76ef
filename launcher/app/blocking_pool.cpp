/*
 * Runs jobs on detached threads that start on demand and end after idling. One mutex guards the
 * queue and both counters; submit either wakes a worker or starts one, and work takes jobs in
 * order with the lock released while each runs. The threads are never joined, so the destructor
 * waits for their count to reach zero.
 */
#include "launcher/app/blocking_pool.h"

#include <system_error>
#include <thread>

namespace app {

BlockingPool::BlockingPool(std::size_t thread_limit, std::chrono::milliseconds idle_limit)
    : thread_limit_(thread_limit), idle_limit_(idle_limit) {}

BlockingPool::~BlockingPool() {
    std::unique_lock lock(mutex_);
    // Workers look at this flag only when the queue is empty, so jobs already queued still run.
    stopping_ = true;
    wake_.notify_all();
    ended_.wait(lock, [&] { return threads_ == 0; });
}

bool BlockingPool::submit(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // The queue already includes this job. One idle thread and two queued jobs mean that thread is
    // spoken for, so another is started.
    if (idle_ >= jobs_.size() || threads_ >= thread_limit_) {
        wake_.notify_one();
        return true;
    }
    try {
        std::thread([this] { work(); }).detach();
        // The new thread blocks on the mutex until submit returns, so it is counted before it can
        // count itself out.
        ++threads_;
    } catch (const std::system_error&) {
        // With other threads alive the job stays queued for one of them; with none, nobody would
        // ever take it.
        if (threads_ == 0) {
            jobs_.pop_back();
            return false;
        }
    }
    return true;
}

std::size_t BlockingPool::threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

std::size_t BlockingPool::idle() const {
    std::lock_guard lock(mutex_);
    return idle_;
}

void BlockingPool::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (jobs_.empty()) {
            ++idle_;
            bool woken = wake_.wait_for(lock, idle_limit_, [&] { return stopping_ || !jobs_.empty(); });
            --idle_;
            // The wait ends without a job either on the idle limit or because the pool is
            // stopping.
            if (!woken || jobs_.empty()) {
                break;
            }
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        // Destroys what the job captured while the lock is free, so a captured object's destructor
        // may call the pool without a deadlock.
        job = nullptr;
        lock.lock();
    }
    --threads_;
    ended_.notify_all();
}

BlockingPool& blocking_pool() {
    // Never destroyed: a body still at work when the launcher ends is ended with the process.
    static BlockingPool* pool = new BlockingPool();
    return *pool;
}

}  // namespace app
