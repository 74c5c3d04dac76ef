/*
 * Turns byte counts into throttled fractions for a callback; bytes added between reports are still
 * counted, so the next report includes them.
 */
#include "launcher/game/install_progress.h"

#include <algorithm>

#include "platform/win/clock.h"

namespace installer {
namespace {

constexpr std::int64_t kReportIntervalNs = 60'000'000;

}  // namespace

// A total of 0 becomes 1, which keeps the division in add defined.
InstallProgress::InstallProgress(std::uint64_t total_bytes, Progress progress)
    : total_(std::max<std::uint64_t>(total_bytes, 1)), progress_(std::move(progress)) {}

void InstallProgress::add(std::uint64_t bytes, std::string_view text) {
    done_ += bytes;
    std::int64_t now = Win::SteadyClockNs();
    if (reported_ && now - last_report_ns_ <= kReportIntervalNs) return;
    reported_ = true;
    last_report_ns_ = now;
    if (progress_) progress_(std::min(double(done_) / double(total_), 1.0), text);
}

void InstallProgress::finish() const {
    if (progress_) progress_(1.0, "");
}

}  // namespace installer
