#include "plugin/webui/shots/shots.h"

#include <cmath>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/win/clock.h"
#include "plugin/core/base/command_line.h"
#include "plugin/core/base/log.h"
#include "plugin/webui/shots/schedule.h"

namespace Shots {
namespace {

constexpr size_t kMostWaiting = 16;
constexpr float kShortestInterval = 0.5f;
constexpr int64_t kMinimumGapNs = 499'999'999;  // captures are more than this apart

struct Schedule {
    std::mutex mutex;
    std::deque<std::string> requests;
    float interval = 0;  // 0: no series
    std::string tag;
    int64_t nextDueNs = 0;
    std::optional<int64_t> lastCaptureNs;
};

Schedule& Current() {
    static auto* schedule = new Schedule();
    return *schedule;
}

}  // namespace

// Any thread. A burst beyond what the capture can catch up with is dropped rather than kept.
void Request(const std::string& tag) {
    if (!Vantorel::IsMultiplayerEnabled()) return;
    Schedule& s = Current();
    std::lock_guard lock(s.mutex);
    if (s.requests.size() < kMostWaiting) s.requests.push_back(tag);
}

void RequestFromScript(const std::string& label) { Request(label); }

std::vector<std::string> TakeRequests() {
    Schedule& s = Current();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> taken(s.requests.begin(), s.requests.end());
    s.requests.clear();
    return taken;
}

// A non-finite interval stops the series, as 0 does.
void Series(float interval, const std::string& tag) {
    if (!Vantorel::IsMultiplayerEnabled()) return;
    Schedule& s = Current();
    std::lock_guard lock(s.mutex);
    s.interval = std::isfinite(interval) && interval > 0 ? std::max(kShortestInterval, interval) : 0.0f;
    s.tag = tag.empty() ? "series" : tag;
    s.nextDueNs = Win::SteadyClockNs();
    Vantorel::Log::Info("[shot] series %s every %.2f s", s.tag.c_str(), static_cast<double>(s.interval));
}

void SeriesFromScript(float interval, const std::string& label) { Series(interval, label); }

// Requests go first; the series keeps its own due time. The first capture of the process has
// no earlier one to keep its distance from.
std::optional<std::string> TakeDueTag(int64_t nowNs) {
    Schedule& s = Current();
    std::lock_guard lock(s.mutex);
    if (s.lastCaptureNs && nowNs - *s.lastCaptureNs <= kMinimumGapNs) return std::nullopt;
    std::string tag;
    if (!s.requests.empty()) {
        tag = std::move(s.requests.front());
        s.requests.pop_front();
    } else if (s.interval > 0 && nowNs >= s.nextDueNs) {
        tag = s.tag;
        s.nextDueNs = nowNs + static_cast<int64_t>(s.interval * 1000.0f) * 1'000'000;
    } else {
        return std::nullopt;
    }
    s.lastCaptureNs = nowNs;
    return tag;
}

}  // namespace Shots
