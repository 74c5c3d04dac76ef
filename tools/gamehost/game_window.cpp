/*
 * Creates the game's main window and, at the end, reports what it carries before destroying it.
 * The report is written from a description taken while the window still exists, so the destruction
 * has to come last.
 */
#include "tools/gamehost/game_window.h"

#include <optional>
#include <string>

#include "platform/win/text.h"
#include "tools/gamehost/loader_log.h"

namespace GameHost {
namespace {

std::string IconText(const std::optional<Win::IconDescription>& icon) {
    // An icon reads like "a.ico 32x32", a missing one "none".
    if (!icon) return "none";
    return icon->file + " " + std::to_string(icon->width) + "x" + std::to_string(icon->height);
}

std::string PropertyText(const Win::WindowDescription& window, const char* name) {
    auto found = window.properties.find(name);
    return found == window.properties.end() ? "none" : Win::Narrow(found->second);
}

}  // namespace

Win::HWND CreateGameWindow() {
    Win::HWND window =
        Win::CreateWindowExW(0, kGameWindowClass, kGameWindowTitle, Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE, nullptr);
    Report("game", "window \"%s\" created", Win::Narrow(kGameWindowTitle).c_str());
    return window;
}

void CloseGameWindow(Win::HWND window) {
    std::optional<Win::WindowDescription> state = Win::DescribeWindow(window);
    // A window that cannot be described gets neither a report nor a destroy call.
    if (!state) return;
    Report("game", "window at the end: title \"%s\", big icon %s, small icon %s, app id %s, relaunch %s",
           Win::Narrow(state->title).c_str(), IconText(state->bigIcon).c_str(), IconText(state->smallIcon).c_str(),
           PropertyText(*state, "System.AppUserModel.ID").c_str(),
           PropertyText(*state, "System.AppUserModel.RelaunchCommand").c_str());
    Win::DestroyWindow(window);
}

}  // namespace GameHost
