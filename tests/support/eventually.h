#pragma once
// Waits in real time, generously, for something another thread or process brings about.
#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

// True once the condition holds; false when 20 s pass first.
inline bool Eventually(const std::function<bool()>& condition) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace TestSupport
