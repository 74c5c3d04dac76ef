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

}  // namespace Win
