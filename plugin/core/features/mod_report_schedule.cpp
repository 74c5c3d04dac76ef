#include "plugin/core/features/mod_report_schedule.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "plugin/core/features/mod_report.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/core/base/options.h"

namespace Vantorel {
namespace {

// The builds running on their own threads, of every schedule; never destroyed, so that a build
// finishing while the process ends still finds it.
class RunningBuilds {
public:
    void Add() {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    void Remove() {
        std::lock_guard lock(mutex_);
        --count_;
        if (count_ == 0) none_.notify_all();
    }
    bool WaitForNone(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return none_.wait_for(lock, limit, [this] { return count_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable none_;
    int count_ = 0;
};

RunningBuilds& Running() {
    static auto* running = new RunningBuilds();
    return *running;
}

// Takes both by value, so that the builder and its state are gone before the build counts as
// done.
void Deliver(ModReportSchedule::Builder build, std::promise<std::string> promise) {
    try {
        promise.set_value(build());
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
}

}  // namespace

ModReportSchedule::ModReportSchedule(Builder build, Switch buildAsync)
    : build_(std::move(build)), buildAsync_(std::move(buildAsync)) {}

ModReportSchedule::ModReportSchedule()
    : ModReportSchedule([] { return BuildModReport(); }, [] { return GetOption("mod_report_async", 1) > 0.5; }) {}

void ModReportSchedule::Start(const Sender& send) {
    if (buildAsync_()) {
        StartOnOwnThread(send);
        return;
    }
    send(build_());
}

void ModReportSchedule::StartOnOwnThread(const Sender& send) {
    if (pending_.valid()) return;  // one build at a time
    std::promise<std::string> promise;
    std::future<std::string> result = promise.get_future();
    Running().Add();
    try {
        // The thread owns everything it uses, so the session may end while it runs.
        std::thread([build = build_, promise = std::move(promise)]() mutable {
            Deliver(std::move(build), std::move(promise));
            Running().Remove();
        }).detach();
    } catch (const std::system_error&) {
        Running().Remove();
        send(build_());  // no thread to be had: build it here rather than not at all
        return;
    }
    pending_ = std::move(result);
}

void ModReportSchedule::Poll(const Sender& send) {
    if (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    std::future<std::string> finished = std::move(pending_);
    std::string report;
    try {
        report = finished.get();
    } catch (const std::exception&) {
        return;  // a build that failed sends nothing; the next one comes with the period
    }
    send(report);
}

bool ModReportSchedule::WaitForBuild(std::chrono::milliseconds limit) const {
    return !pending_.valid() || pending_.wait_for(limit) == std::future_status::ready;
}

bool ModReportSchedule::WaitForEveryBuild(std::chrono::milliseconds limit) { return Running().WaitForNone(limit); }

namespace {

// Used only within the call it is given to.
ModReportSchedule::Sender SendThrough(NetworkGameSystem& system) {
    return [&system](const std::string& report) { system.SendTextLine(report); };
}

}  // namespace

void StartModReport(NetworkGameSystem& system) {
    system.modReportTimer = 0;
    system.modReport.Start(SendThrough(system));
}

void ModReportPoll(NetworkGameSystem& system) { system.modReport.Poll(SendThrough(system)); }

bool AwaitModReport(std::chrono::milliseconds limit) { return ModReportSchedule::WaitForEveryBuild(limit); }

}  // namespace Vantorel
