#include "plugin/core/mod_report_schedule.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "platform/win/clock.h"
#include "plugin/core/mod_report.h"
#include "plugin/core/options.h"

namespace Vantorel {
namespace {

constexpr float kReportPeriodSeconds = 60;

}  // namespace

ModReportSchedule::ModReportSchedule(Builder build, Switch buildAsync)
    : build_(std::move(build)), buildAsync_(std::move(buildAsync)) {}

ModReportSchedule::ModReportSchedule()
    : ModReportSchedule([] { return BuildModReport(); }, [] { return GetOption("mod_report_async", 1) > 0.5; }) {}

void ModReportSchedule::Start(const Sender& send) {
    timerSeconds_ = 0;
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

void ModReportSchedule::Tick(bool loggedIn, const Sender& send) {
    uint64_t now = Win::GetTickCount64();
    if (ticked_ && now > lastTickMs_) timerSeconds_ += static_cast<float>(now - lastTickMs_) / 1000.0f;
    lastTickMs_ = now;
    ticked_ = true;
    Poll(send);
    if (timerSeconds_ >= kReportPeriodSeconds && loggedIn) Start(send);
}

}  // namespace Vantorel
