#pragma once
// Waits in real time, generously, for something another thread or process brings about.
#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

// True once the condition holds; false when `limit` passes first. `pause` spaces out conditions
// that are costly to ask, such as those that start a program.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::seconds limit = std::chrono::seconds(20),
                       std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace TestSupport
