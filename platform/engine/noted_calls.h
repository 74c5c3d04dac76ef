#pragma once
// The game calls that the stand-in only notes (it has no saves, draws no menu): each one is kept,
// oldest first, and handed to the listener that the host installs. The listener runs outside the
// lock, on the noting thread, so that it may read the notes itself. Any thread.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {

template <class Call>
class NotedCalls {
public:
    using Listener = std::function<void(const Call&)>;

    void Note(const Call& call) {
        Listener listener;
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
            listener = listener_;
        }
        if (listener) listener(call);
    }

    // Called for every call noted from now on; an empty one stops it.
    void SetListener(Listener listener) {
        std::lock_guard lock(mutex_);
        listener_ = std::move(listener);
    }

    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    Listener listener_;
};

}  // namespace Engine
