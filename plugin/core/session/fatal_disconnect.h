#pragma once
// The end of a session that cannot go on: the server refused the login, kicked the player, the
// connection closed, or no login came in time. The network game system records one reason and
// asks the scripts for their full-screen disconnect screen (whose button calls the native
// QuitGame); when that screen does not appear, a native message box does, and before the
// process ends the reason goes to last_exit.txt, which the launcher reads after the game.
//
// Reasons: "@noconn", "@lost", "@version", "@auth", "@full", or the server's kick text.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace Vantorel {

// The native box's text for a reason.
std::string DisconnectBoxText(std::string_view reason);

// The native disconnect box, shown at most once by each instance: it writes the exit record,
// shows the box, waits for the player and ends the process (exit code 0). Any thread. The
// plug-in has one for the process (ProcessDisconnectBox); tests make their own.
class DisconnectBox {
public:
    void Show(const std::string& reason);

private:
    std::atomic<bool> shown_{false};
};

DisconnectBox& ProcessDisconnectBox();

// The process's box for the reason.
void NativeDisconnectBox(const std::string& reason);

// The watchdog thread's body: after the delay, the box, unless the screen appeared meanwhile.
void FatalScreenWatchdog(std::string reason, std::shared_ptr<std::atomic<bool>> screenShown,
                         std::chrono::milliseconds delay, DisconnectBox* box);

// Writes the reason's bytes, exactly and without a line end, to last_exit.txt in the plug-in
// folder (a Windows text), replacing the file. Nothing is written or reported when the folder
// does not exist or the file cannot be opened.
void WriteLastExitTo(const std::string& pluginFolder, std::string_view reason);

// The same in the running game's plug-in folder.
void WriteLastExit(std::string_view reason);

}  // namespace Vantorel
