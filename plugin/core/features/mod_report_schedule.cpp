#include "plugin/core/features/mod_report_schedule.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "plugin/core/features/mod_report.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/core/base/options.h"

namespace Vantorel {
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
    try {
        // The thread owns everything it uses, so the session may end while it runs.
        std::thread([build = build_, promise = std::move(promise)]() mutable {
            try {
                promise.set_value(build());
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        }).detach();
    } catch (const std::system_error&) {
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

namespace {

// One session per process; never destroyed, so a build finishing at exit finds it.
ModReportSchedule& SessionSchedule() {
    static auto* schedule = new ModReportSchedule();
    return *schedule;
}

ModReportSchedule::Sender SendThrough(NetworkGameSystem& system) {
    return [&system](const std::string& report) { system.SendTextLine(report); };
}

}  // namespace

void StartModReport(NetworkGameSystem& system) {
    system.modReportTimer = 0;
    SessionSchedule().Start(SendThrough(system));
}

void ModReportPoll(NetworkGameSystem& system) { SessionSchedule().Poll(SendThrough(system)); }

bool AwaitModReport(std::chrono::milliseconds limit) { return SessionSchedule().WaitForBuild(limit); }

}  // namespace Vantorel
