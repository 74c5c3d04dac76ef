#pragma once
// The game window's thread: it creates the game window with the game's own window procedure,
// places its client area at the render size and runs the message loop until Stop. With a log
// file, the procedure writes every message that reaches it as one JSON object a line:
//   {"frame": 12, "msg": "WM_KEYUP", "wParam": 87, "lParam": 3222339585}
// "frame" counts the game frames finished by then (FrameDone); a message without a known name
// is written as its number in hex ("0xC000" for a registered one).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/win/window.h"

namespace GameHost {

class WindowThread {
public:
    WindowThread() = default;
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;
    ~WindowThread() { Stop(); }

    // Starts the thread and returns once the window exists; false with `error` when the log
    // cannot be written.
    bool Start(uint32_t width, uint32_t height, const std::optional<std::filesystem::path>& log, std::string& error);
    // Ends the loop and joins the thread; the window stays until CloseGameWindow.
    void Stop();

    Win::HWND Window() const { return window_; }
    // The game thread: one more frame finished.
    void FrameDone() { ++frames_; }

private:
    void Run(uint32_t width, uint32_t height);

    std::thread thread_;
    std::atomic<Win::HWND> window_{nullptr};
    std::atomic<uint32_t> threadId_{0};
    std::atomic<uint64_t> frames_{0};
};

}  // namespace GameHost
