#pragma once
// What the X server of a virtual display shows, read with the X utilities, for tests of real
// windows (run through tests/support/with_display).
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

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

// The first window with that title, once there is one (within 90 s).
std::optional<std::string> AwaitWindow(const std::string& title);

std::optional<XWindow> DescribeWindow(const std::string& id);

// The minimum size the window asks the window manager for (its normal hints).
std::optional<std::pair<int, int>> MinimumSize(const std::string& id);

// The window that has the keyboard focus.
std::string FocusedWindow();

// The size of the display's screen.
std::pair<int, int> ScreenSize();

}  // namespace TestSupport
