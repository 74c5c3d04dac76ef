#pragma once
// What the X server of a virtual display shows, read with the X utilities, for tests of real
// windows (run through tests/support/with_display).
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// How long a web view's start may take: its web processes start before its first window shows
// and before its first page loads, which on a busy machine under the sanitizers can take far
// longer than any other wait in these tests.
inline constexpr std::chrono::seconds kWebViewStartLimit{90};

struct XWindow {
    std::string id;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // "IsViewable", "IsUnMapped" or "IsUnviewable".
    std::string map_state;
};

// The top-level windows whose title is exactly `title`, mapped or not.
std::vector<std::string> FindWindows(const std::string& title);

// The first window with that title, once there is one (within kWebViewStartLimit).
std::optional<std::string> AwaitWindow(const std::string& title);

std::optional<XWindow> DescribeWindow(const std::string& id);

// Mapped and on the screen, not where a window waits out of sight for its page to paint.
bool OnScreen(const std::string& id);

// The minimum size the window asks the window manager for (its normal hints).
std::optional<std::pair<int, int>> MinimumSize(const std::string& id);

// The window that has the keyboard focus.
std::string FocusedWindow();

// The size of the display's screen.
std::pair<int, int> ScreenSize();

}  // namespace TestSupport
