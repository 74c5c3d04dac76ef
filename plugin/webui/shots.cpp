#include "plugin/webui/shots.h"

#include <deque>
#include <mutex>

#include "plugin/core/base/command_line.h"

namespace Shots {
namespace {

constexpr size_t kMostWaiting = 16;

struct Queue {
    std::mutex mutex;
    std::deque<std::string> tags;
};

Queue& Requests() {
    static Queue queue;
    return queue;
}

}  // namespace

// Any thread. The screenshot writer takes the requests from the render thread; a burst beyond
// what it can catch up with is dropped rather than kept.
void Request(const std::string& tag) {
    if (!Vantorel::IsMultiplayerEnabled()) return;
    Queue& queue = Requests();
    std::lock_guard lock(queue.mutex);
    if (queue.tags.size() < kMostWaiting) queue.tags.push_back(tag);
}

void RequestFromScript(const std::string& label) { Request(label); }

std::vector<std::string> TakeRequests() {
    Queue& queue = Requests();
    std::lock_guard lock(queue.mutex);
    std::vector<std::string> taken(queue.tags.begin(), queue.tags.end());
    queue.tags.clear();
    return taken;
}

// The screenshot work fills these; until then no series runs.
void Series(float, const std::string&) {}

void SeriesFromScript(float, const std::string&) {}

}  // namespace Shots
