/*
 * Runs xdotool, xwininfo and xprop as child processes and parses what they print into window ids,
 * places and sizes. A tool that fails counts as one that printed nothing, which ends in an empty
 * list or string, nullopt or zeros, so callers cannot tell a window that is gone from a tool that
 * failed. Nothing is kept between calls: each asks the display again.
 */
#include "tests/support/x_display.h"

#include <cstdio>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/eventually.h"

namespace TestSupport {
namespace {

std::string run(const std::string& program, const std::vector<std::string>& arguments) {
    ChildResult result = RunProgram(program, arguments);
    return result.exitCode == 0 ? result.output : "";
}

// The word after `label` in the tool's output, or none.
std::optional<std::string> word_after(const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(text.substr(at + label.size()));
    std::string word;
    return rest >> word ? std::optional<std::string>(word) : std::nullopt;
}

std::optional<int> number_after(const std::string& text, const std::string& label) {
    std::optional<std::string> word = word_after(text, label);
    // A word with anything but digits and minus signs is refused whole, so "640x480" gives no
    // number instead of 640.
    if (!word || word->find_first_not_of("-0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoi(*word);
}

std::string escaped(const std::string& title) {
    std::string pattern;
    for (char c : title) {
        // xdotool reads the name as a regular expression. "Page 1.0" becomes "Page 1\.0", and with
        // the ^ and $ that FindWindows adds it matches that title alone.
        if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

}  // namespace

std::vector<std::string> FindWindows(const std::string& title) {
    std::istringstream ids(run("/usr/bin/xdotool", {"search", "--name", "^" + escaped(title) + "$"}));
    std::vector<std::string> found;
    for (std::string id; ids >> id;) {
        found.push_back(id);
    }
    return found;
}

std::optional<std::string> AwaitWindow(const std::string& title) {
    std::vector<std::string> found;
    // The condition stores each search in `found`, so on success it still holds the list that
    // ended the wait.
    if (!Eventually([&] { return !(found = FindWindows(title)).empty(); }, kWebViewStartLimit,
                    std::chrono::milliseconds(50))) {
        return std::nullopt;
    }
    return found.front();
}

std::optional<XWindow> DescribeWindow(const std::string& id) {
    std::string text = run("/usr/bin/xwininfo", {"-id", id});
    std::optional<int> x = number_after(text, "Absolute upper-left X:");
    std::optional<int> y = number_after(text, "Absolute upper-left Y:");
    std::optional<int> width = number_after(text, "Width:");
    std::optional<int> height = number_after(text, "Height:");
    std::optional<std::string> state = word_after(text, "Map State:");
    if (!x || !y || !width || !height || !state) {
        return std::nullopt;
    }
    return XWindow{id, *x, *y, *width, *height, *state};
}

bool OnScreen(const std::string& id) {
    // A window must reach past the left and top edges of the screen: one 800 wide at x -800 ends
    // at 0 and does not count, at x -799 it does.
    std::optional<XWindow> window = DescribeWindow(id);
    return window && window->map_state == "IsViewable" && window->x + window->width > 0 &&
           window->y + window->height > 0;
}

std::optional<std::pair<int, int>> MinimumSize(const std::string& id) {
    std::string text = run("/usr/bin/xprop", {"-id", id, "WM_NORMAL_HINTS"});
    std::optional<int> width = number_after(text, "minimum size:");
    // The second number has no label of its own, so the width just read becomes part of one: in
    // "minimum size: 640 by 480" the label "minimum size: 640 by" leads to 480. Without a width
    // the 0 is only a filler, as the check below returns nullopt anyway.
    std::optional<int> height = number_after(text, "minimum size: " + std::to_string(width.value_or(0)) + " by");
    if (!width || !height) {
        return std::nullopt;
    }
    return std::pair<int, int>{*width, *height};
}

std::string FocusedWindow() {
    std::string id = run("/usr/bin/xdotool", {"getwindowfocus"});
    // Without its line end the id compares equal to those of FindWindows, which splits at white
    // space.
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) {
        id.pop_back();
    }
    return id;
}

std::pair<int, int> ScreenSize() {
    std::string text = run("/usr/bin/xdotool", {"getdisplaygeometry"});
    int width = 0;
    int height = 0;
    // Empty output leaves both numbers at 0, so a failed query gives a screen of 0 by 0.
    std::sscanf(text.c_str(), "%d %d", &width, &height);
    return {width, height};
}

}  // namespace TestSupport
