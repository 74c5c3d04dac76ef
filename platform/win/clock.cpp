#include "platform/win/clock.h"

#include <atomic>
#include <ctime>

namespace Win {
namespace {

std::atomic<bool> driven{false};
std::atomic<int64_t> drivenNs{0};

int64_t RealNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int64_t SteadyClockNs() { return driven.load() ? drivenNs.load() : RealNs(); }

uint64_t GetTickCount64() { return static_cast<uint64_t>(SteadyClockNs() / 1'000'000); }

void DriveSteadyClock() {
    drivenNs.store(SteadyClockNs());
    driven.store(true);
}

void AdvanceSteadyClock(int64_t ns) {
    if (driven.load()) drivenNs.fetch_add(ns);
}

void ReleaseSteadyClock() { driven.store(false); }

SYSTEMTIME GetLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    auto field = [](long value) { return static_cast<uint16_t>(value); };
    return {field(local.tm_year + 1900), field(local.tm_mon + 1), field(local.tm_wday), field(local.tm_mday),
            field(local.tm_hour),        field(local.tm_min),     field(local.tm_sec),  field(now.tv_nsec / 1'000'000)};
}

}  // namespace Win
