#pragma once
// Delayed script calls: the list behind the native RunLater, a member of the network game
// system. Each entry is due on the list's own clock, which advances by the tick's frame time,
// so a game that does not tick does not count down. The caller wraps each script object in a
// task that calls its "Call" method; destroying a task releases the object.
#include "plugin/core/base/task.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace Vantorel {

class RunLaterList {
public:
    static constexpr size_t kCapacity = 4096;
    static constexpr size_t kBatchLimit = 256;

    // Due after max(0, delay) seconds of the clock. False (the call is ignored) when full.
    bool Add(Task call, double delaySeconds);
    // Takes the entries due at the current clock, at most 256 in insertion order (the rest wait
    // for the next tick), then advances the clock by frameTime. Runs nothing itself.
    std::vector<Task> TakeDue(float frameTime);
    // Game stop: drops every entry without calling it.
    void Clear();

    double Clock();
    size_t Size();

private:
    struct Entry {
        Task call;
        double due;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    double clock_ = 0;
};

}  // namespace Vantorel
