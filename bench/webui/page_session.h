#pragma once
// The web interface running in the benchmark's process on the browser runtime stand-in: a
// temporary machine with the plug-in folder, its pages and the runtime in its cef folder (with
// the fake backend or Debian's Chromium), the game's window, and the host started until the first
// page has loaded. The overlay stays out: the host is told the view's size at once.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/temporary_machine.h"
#include "platform/win/window.h"

namespace WebUIBench {

class PageSession {
public:
    // `backend` is "fake" or "chromium"; the page's index.html loads `script` as app.js.
    PageSession(const std::string& backend, const std::string& script);
    ~PageSession();
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;

    // The first page loaded (at most a minute).
    bool Ready() const { return ready_; }
    // Waits until the game log has the line; false after `limit`.
    bool WaitForLog(const std::string& line, std::chrono::seconds limit);

private:
    class Overlay;

    Win::TemporaryMachine machine_;
    std::unique_ptr<Overlay> overlay_;
    Win::HWND window_ = nullptr;
    bool ready_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> log_;
};

}  // namespace WebUIBench
