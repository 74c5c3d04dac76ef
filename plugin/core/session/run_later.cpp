/*
 * Tasks wait under one mutex until the list's clock reaches their due time. TakeDue hands them
 * back instead of running them, so the caller runs them without the lock and a task may call Add
 * again.
 */
#include "plugin/core/session/run_later.h"

namespace Vantorel {

bool RunLaterList::Add(Task call, double delaySeconds) {
    if (!call) return false;
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kCapacity) return false;
    // A NaN delay counts as none, like a negative one.
    double delay = delaySeconds > 0 ? delaySeconds : 0;
    entries_.push_back({std::move(call), clock_ + delay});
    return true;
}

std::vector<Task> RunLaterList::TakeDue(float frameTime) {
    std::vector<Task> due;
    std::lock_guard lock(mutex_);
    double now = clock_;
    size_t kept = 0;
    for (Entry& entry : entries_) {
        if (entry.due <= now && due.size() < kBatchLimit) {
            due.push_back(std::move(entry.call));
            continue;
        }
        // Waiting entries slide down over the taken ones and keep their order; the test avoids
        // moving an entry onto itself. With 300 due, entry 256 moves to index 0 and 44 remain.
        if (&entries_[kept] != &entry) entries_[kept] = std::move(entry);
        ++kept;
    }
    entries_.resize(kept);
    clock_ = now + frameTime;
    return due;
}

void RunLaterList::Clear() {
    std::vector<Entry> dropped;
    {
        // Only the swap needs the lock; the tasks are destroyed after its release, so a destructor
        // that uses the list cannot deadlock.
        std::lock_guard lock(mutex_);
        dropped.swap(entries_);
    }
}

double RunLaterList::Clock() {
    std::lock_guard lock(mutex_);
    return clock_;
}

size_t RunLaterList::Size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace Vantorel
