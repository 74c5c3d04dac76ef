/*
 * Remembers which thread is the game thread and carries closures to it from other threads. Post
 * queues a task or sets a refused one aside; Drain destroys the refused ones and then runs the
 * waiting ones. Tasks are moved out under the mutex but run or destroyed after its release,
 * because they may post again and the mutex is not recursive. Tasks that must outlive the game go
 * to a list shared by all queues.
 */
#include "plugin/core/base/game_thread.h"

#include "platform/win/threads.h"
#include "plugin/core/base/log.h"


namespace Vantorel {
namespace {

struct KeptForever {
    std::mutex mutex;
    std::deque<Task> tasks;
};

// Allocated once and never freed, so that what it holds stays reachable, not leaked.
KeptForever& Kept() {
    static KeptForever* kept = new KeptForever;
    return *kept;
}

// Post calls this while it holds its queue's mutex, so the order is queue first, then this one.
// Taking them the other way round could deadlock.
void KeepForever(Task task) {
    KeptForever& kept = Kept();
    std::lock_guard lock(kept.mutex);
    kept.tasks.push_back(std::move(task));
}

}  // namespace

void GameThreadRecord::Record() {
    uint32_t id = Win::GetCurrentThreadId();
    // The exchange stores the new id and fetches the earlier one in one step, so two threads
    // recording at once cannot both see the same predecessor.
    uint32_t before = id_.exchange(id);
    if (before == id) return;
    Log::Info("[thread] game thread %lu%s", static_cast<unsigned long>(id), before != 0 ? " (changed)" : "");
}

bool GameThreadRecord::IsCurrent() const {
    // Loaded once, so that both tests look at the same id even if another thread records in
    // between.
    uint32_t recorded = id_.load();
    return recorded != 0 && recorded == Win::GetCurrentThreadId();
}

bool GameThreadRecord::Check(const char* name) {
    if (IsCurrent()) return true;
    uint32_t count;
    {
        // Only the counting needs the lock; the copy lets the warning be logged after its release.
        std::lock_guard lock(countsMutex_);
        count = ++offThreadCounts_[name];
    }
    if (count <= 3 || count % 2000 == 0) {
        Log::Warning("[thread] %s called on thread %lu, game thread is %lu (%u times)", name,
                     static_cast<unsigned long>(Win::GetCurrentThreadId()), static_cast<unsigned long>(id_.load()),
                     count);
    }
    return false;
}

namespace {

GameThreadRecord& TheGameThread() {
    static GameThreadRecord* record = new GameThreadRecord;
    return *record;
}

}  // namespace

void RecordGameThread() { TheGameThread().Record(); }
bool IsGameThread() { return TheGameThread().IsCurrent(); }
bool CheckGameThread(const char* name) { return TheGameThread().Check(name); }

bool GameThreadQueue::Post(Task task) {
    // Held for the whole call, so the test of closed_ and the push are one step: no task can enter
    // once Close has set the flag.
    std::lock_guard lock(mutex_);
    if (closed_) {
        KeepForever(std::move(task));
        return false;
    }
    if (tasks_.size() < kCapacity) {
        tasks_.push_back(std::move(task));
        return true;
    }
    // fetch_add gives the number of earlier refusals, so 0, 500 and 1000 warn.
    if (refusals_.fetch_add(1) % 500 == 0) Log::Warning("[thread] task queue is full, task dropped");
    if (refused_.size() < kCapacity) {
        refused_.push_back(std::move(task));
    } else {
        KeepForever(std::move(task));
    }
    return false;
}

// A limit of 0 runs nothing but still destroys the refused tasks.
void GameThreadQueue::Drain(size_t limit) {
    std::deque<Task> refused;
    {
        std::lock_guard lock(mutex_);
        refused.swap(refused_);
    }
    refused.clear();  // destroyed here, on the game thread, without running
    for (size_t ran = 0; ran < limit; ++ran) {
        // Taken one at a time, so the lock is free while the task runs and again when it is
        // destroyed at the end of the round.
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

// The count of refusals goes on across closing and opening, so the thinning of warnings does not
// start again.
void GameThreadQueue::Open() {
    std::lock_guard lock(mutex_);
    closed_ = false;
}

void GameThreadQueue::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    // Clear takes the mutex itself, so the block above must have released it. Posts made in
    // between already find the queue closed.
    Clear();
}

void GameThreadQueue::Clear() {
    std::deque<Task> tasks;
    std::deque<Task> refused;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        refused.swap(refused_);
    }
    // Destroyed after the lock is released: a destructor may post again.
}

size_t GameThreadQueue::WaitingCount() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

GameThreadQueue& GetGameThreadQueue() {
    // Never destroyed: tasks still waiting at process exit must not run their destructors
    // after the engine is gone. Reachable through this pointer, so not a leak.
    static GameThreadQueue* queue = new GameThreadQueue;
    return *queue;
}

bool PostToGameThread(Task task) { return GetGameThreadQueue().Post(std::move(task)); }
void DrainGameThreadQueue(size_t limit) { GetGameThreadQueue().Drain(limit); }
void OpenGameThreadQueue() { GetGameThreadQueue().Open(); }
void CloseGameThreadQueue() { GetGameThreadQueue().Close(); }
void ClearGameThreadQueue() { GetGameThreadQueue().Clear(); }

size_t KeptForeverCount() {
    KeptForever& kept = Kept();
    std::lock_guard lock(kept.mutex);
    return kept.tasks.size();
}

}  // namespace Vantorel
