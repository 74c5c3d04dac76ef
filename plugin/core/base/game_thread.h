#pragma once
// Game-thread discipline. Game objects, the script machine and the connection belong to the
// game thread, the one that runs the Running-state callbacks and the tick. Other threads post
// their work to the game-thread queue, which the tick drains.
#include "plugin/core/base/task.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <atomic>

namespace Vantorel {

// Which thread is the game thread. The plug-in has one record (the functions below); tests
// make their own.
class GameThreadRecord {
public:
    // Records the calling thread; logs "[thread] game thread %lu%s" when the id changes (with
    // " (changed)" after an earlier one). Called every frame.
    void Record();
    // Whether the caller runs on the recorded thread; false everywhere before the first record.
    bool IsCurrent() const;
    // True on the recorded thread. Elsewhere counts the call under `name` and warns on calls 1
    // to 3 and every 2000th: "[thread] %s called on thread %lu, game thread is %lu (%u times)".
    bool Check(const char* name);

private:
    std::atomic<uint32_t> id_{0};  // 0: none yet; no thread has id 0
    std::mutex countsMutex_;
    std::unordered_map<std::string, uint32_t> offThreadCounts_;
};

void RecordGameThread();
bool IsGameThread();
bool CheckGameThread(const char* name);

// The bounded queue of closures that the tick runs on the game thread.
class GameThreadQueue {
public:
    static constexpr size_t kCapacity = 4096;
    static constexpr size_t kDrainLimit = 256;

    // Takes the task; true when it was queued. A closed queue refuses silently; a full one
    // refuses with a warning on the 1st, 501st, 1001st... refusal. A refused task is never run
    // and never destroyed on the posting thread.
    bool Post(Task task);
    // Game thread: destroys the tasks refused since the last drain, then runs at most `limit`
    // waiting tasks in order. Tasks posted by a running task may run in the same drain.
    void Drain(size_t limit);
    void Open();
    // Refuses further posts and destroys every waiting task without running it.
    void Close();
    void Clear();
    size_t WaitingCount();

private:
    std::mutex mutex_;
    std::deque<Task> tasks_;
    std::deque<Task> refused_;  // kept for destruction on the game thread
    bool closed_ = false;
    std::atomic<uint32_t> refusals_{0};
};

// The plug-in's one queue, created on first use, and the calls the rest of the plug-in makes.
GameThreadQueue& GetGameThreadQueue();
bool PostToGameThread(Task task);
void DrainGameThreadQueue(size_t limit);
void OpenGameThreadQueue();
void CloseGameThreadQueue();
void ClearGameThreadQueue();

// Tasks that must never be destroyed (refused by a closed queue, or beyond the bound of kept
// refusals): they may hold engine references that must not be released after the game stopped.
// They stay reachable here for the life of the process.
size_t KeptForeverCount();

}  // namespace Vantorel
