/*
 * Runs the game window on a thread of its own and, when asked, logs what its procedure receives.
 * Start opens the log and sets the file-level pointers before the thread exists, then blocks until
 * Run publishes the window; Stop ends the loop, joins and only then closes the log. The pointers
 * are shared by the whole process, so they serve one WindowThread at a time.
 */
#include "tools/gamehost/window_thread.h"

#include <cstdio>
#include <map>

#include "platform/win/threads.h"
#include "platform/win/window_messages.h"
#include "tools/gamehost/game_input.h"
#include "tools/gamehost/game_window.h"

namespace GameHost {
namespace {

// The procedure is a plain function: it reaches the log and the frame count through these.
std::FILE* windowLog = nullptr;
// Read only while windowLog is set; it points into the WindowThread that was started last.
const std::atomic<uint64_t>* frameCount = nullptr;

std::string MessageName(uint32_t message) {
    static const std::map<uint32_t, const char*> names = {
        {Win::WM_SETFOCUS, "WM_SETFOCUS"},
        {Win::WM_KILLFOCUS, "WM_KILLFOCUS"},
        {Win::WM_SETCURSOR, "WM_SETCURSOR"},
        {Win::WM_INPUT, "WM_INPUT"},
        {Win::WM_KEYDOWN, "WM_KEYDOWN"},
        {Win::WM_KEYUP, "WM_KEYUP"},
        {Win::WM_CHAR, "WM_CHAR"},
        {Win::WM_DEADCHAR, "WM_DEADCHAR"},
        {Win::WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {Win::WM_SYSKEYUP, "WM_SYSKEYUP"},
        {Win::WM_SYSCHAR, "WM_SYSCHAR"},
        {Win::WM_IME_STARTCOMPOSITION, "WM_IME_STARTCOMPOSITION"},
        {Win::WM_IME_ENDCOMPOSITION, "WM_IME_ENDCOMPOSITION"},
        {Win::WM_IME_COMPOSITION, "WM_IME_COMPOSITION"},
        {Win::WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {Win::WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {Win::WM_LBUTTONUP, "WM_LBUTTONUP"},
        {Win::WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {Win::WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {Win::WM_RBUTTONUP, "WM_RBUTTONUP"},
        {Win::WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
        {Win::WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
        {Win::WM_MBUTTONUP, "WM_MBUTTONUP"},
        {Win::WM_MBUTTONDBLCLK, "WM_MBUTTONDBLCLK"},
        {Win::WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {Win::WM_XBUTTONDOWN, "WM_XBUTTONDOWN"},
        {Win::WM_XBUTTONUP, "WM_XBUTTONUP"},
        {Win::WM_MOUSEHWHEEL, "WM_MOUSEHWHEEL"},
        {Win::WM_MOUSELEAVE, "WM_MOUSELEAVE"},
    };
    auto name = names.find(message);
    if (name != names.end()) return name->second;
    // Room for "0x", up to eight digits and the terminator; %04X pads short numbers, so 0x400
    // reads "0x0400".
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", message);
    return hex;
}

Win::LRESULT GameWindowProcedure(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    if (windowLog) {
        std::fprintf(windowLog, "{\"frame\": %llu, \"msg\": \"%s\", \"wParam\": %llu, \"lParam\": %lld}\n",
                     static_cast<unsigned long long>(frameCount->load()), MessageName(message).c_str(),
                     static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
        // Flushed at each message so that a reader can follow the file while the loop still runs.
        std::fflush(windowLog);
    }
    // Its result does not decide anything here: each message goes on to the default procedure,
    // whether or not there is a log.
    TakeWindowInput(message, wParam, lParam);
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool WindowThread::Start(uint32_t width, uint32_t height, const std::optional<std::filesystem::path>& log,
                         std::string& error) {
    // Opened before the thread starts, so a failure leaves nothing to join and a later Stop
    // returns at once.
    if (log) {
        windowLog = std::fopen(log->c_str(), "w");
        if (!windowLog) {
            error = "cannot write " + log->string();
            return false;
        }
    }
    frameCount = &frames_;
    thread_ = std::thread([this, width, height] { Run(width, height); });
    // Sleeps for as long as window_ is still null; Run's store and notify wake it.
    window_.wait(nullptr);
    return true;
}

void WindowThread::Run(uint32_t width, uint32_t height) {
    Win::WNDCLASSW gameClass{0, &GameWindowProcedure, nullptr, kGameWindowClass};
    Win::RegisterClassW(&gameClass);
    // Created on this thread because Windows queues a window's messages to the thread that created
    // it, and the loop below reads that queue.
    Win::HWND window = CreateGameWindow();
    Win::PlaceClientArea(window, Win::RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    // Stored before window_, whose store releases Start: by the time a caller can reach Stop, the
    // id to post WM_QUIT to is there.
    threadId_ = Win::GetCurrentThreadId();
    window_ = window;
    window_.notify_all();
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, so the test for more than 0 ends the
    // loop on both.
    Win::MSG message;
    while (Win::GetMessageW(&message, nullptr, 0, 0) > 0) Win::DispatchMessageW(&message);
}

void WindowThread::Stop() {
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (!thread_.joinable()) return;
    Win::PostThreadMessageW(threadId_, Win::WM_QUIT, 0, 0);
    // The procedure writes to the log from that thread, so the file may be closed only after the
    // join. Clearing the pointer then keeps any later message from reaching a closed file.
    thread_.join();
    if (windowLog) std::fclose(windowLog);
    windowLog = nullptr;
}

}  // namespace GameHost
