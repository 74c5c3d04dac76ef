/*
 * Ends a session that cannot go on and tells the player why before the process stops.
 * FatalDisconnect keeps the first reason and starts a watchdog thread, while FatalDisconnectTick
 * goes on asking the scripts for their screen. Both sides share the screenShown flag: a true
 * answer sets it, and a watchdog that finds it set leaves without a box. Otherwise the watchdog or
 * the run of false answers reaches the same DisconnectBox, which lets only the first caller
 * through.
 */
#include "plugin/core/session/fatal_disconnect.h"

#include <thread>

#include "platform/win/files.h"
#include "platform/win/message_box.h"
#include "platform/win/process_exit.h"
#include "plugin/core/base/game_folder.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/dispatch/server_text.h"
#include "plugin/core/session/network_game_system.h"

namespace Vantorel {
namespace {

constexpr float kNoLoginLimit = 30;       // seconds of frame time after the connect request
constexpr float kScreenRetryPeriod = 2;   // seconds between asks for the fatal screen
constexpr int32_t kFalseAnswersBeforeBox = 3;
constexpr const char* kBoxTitle = "Vantorel RP";

}  // namespace

std::string DisconnectBoxText(std::string_view reason) {
    // The two exact codes must be tested before the "@" prefix, which would catch them too;
    // "@full" falls through to the general text.
    if (reason == "@noconn") return "Нет связи с сервером.";
    if (reason == "@version") return "Версия игры устарела, перезапустите через лаунчер Vantorel.";
    if (reason.starts_with("@")) return "Соединение с сервером разорвано.";
    return std::string(reason);
}

void DisconnectBox::Show(const std::string& reason) {
    // The watchdog and the tick can get here at the same time. The exchange gives false to one of
    // them; the other returns at once, even while the box is still open.
    if (shown_.exchange(true)) return;
    std::string text = DisconnectBoxText(reason);
    // Written before the box because the box blocks, so the record is there even if the process is
    // killed while the player reads.
    WriteLastExit(reason);
    Log::Info("Native disconnect box shown");
    Win::MessageBox(nullptr, text, kBoxTitle,
                    Win::MB_OK | Win::MB_ICONWARNING | Win::MB_SYSTEMMODAL | Win::MB_TOPMOST | Win::MB_SETFOREGROUND);
    Log::Info("Closing the game after the native disconnect box");
    Win::TerminateProcess(0);
}

DisconnectBox& ProcessDisconnectBox() {
    static DisconnectBox box;
    return box;
}

void NativeDisconnectBox(const std::string& reason) { ProcessDisconnectBox().Show(reason); }

void FatalScreenWatchdog(std::string reason, std::shared_ptr<std::atomic<bool>> screenShown,
                         std::chrono::milliseconds delay, DisconnectBox* box) {
    std::this_thread::sleep_for(delay);
    if (screenShown->load()) return;
    Log::Info("Fatal screen not shown in 3 s, native box");
    box->Show(reason);
}

void WriteLastExitTo(const std::string& pluginFolder, std::string_view reason) {
    std::string path = pluginFolder + "\\last_exit.txt";
    Win::HANDLE file = Win::CreateFile(path, Win::GENERIC_WRITE,
                                       Win::FILE_SHARE_READ | Win::FILE_SHARE_WRITE | Win::FILE_SHARE_DELETE,
                                       Win::CREATE_ALWAYS);
    if (file == Win::INVALID_HANDLE_VALUE) return;
    uint32_t written = 0;
    Win::WriteFile(file, reason.data(), static_cast<uint32_t>(reason.size()), &written);
    Win::CloseHandle(file);
}

void WriteLastExit(std::string_view reason) {
    if (std::optional<std::string> folder = GamePluginFolder()) WriteLastExitTo(*folder, reason);
}

void NetworkGameSystem::FatalDisconnect(const std::string& reason) {
    if (fatal.fatal) return;
    // A kick text is the server's; it must not forge log lines.
    Log::Info("Fatal disconnect: %s", ServerText::WithoutControlCharacters(reason).c_str());
    fatal.fatal = true;
    fatal.reason = reason;
    fatal.screenRetryCountdown = 0;
    fatal.falseAnswers = 0;
    // Cleared before the thread starts, since a true left in the flag would make the watchdog give
    // up.
    fatal.screenShown->store(false);
    Log::Info("Fatal watchdog armed (3 s)");
    // The detached thread owns a copy of the reason and a share of the flag, but holds the box by
    // plain pointer, so the box must outlive it.
    std::thread(&FatalScreenWatchdog, reason, fatal.screenShown, fatal.watchdogDelay, fatal.box).detach();
}

void NetworkGameSystem::FatalDisconnectTick(float dt) {
    if (!fatal.fatal) {
        if (!fatal.connectRequested || fatal.loginAccepted) return;
        fatal.unconnectedTime += dt;
        if (fatal.unconnectedTime >= kNoLoginLimit) FatalDisconnect("@noconn");
        return;
    }
    fatal.screenRetryCountdown -= dt;
    if (fatal.screenRetryCountdown > 0) return;
    fatal.screenRetryCountdown = kScreenRetryPeriod;
    Engine::String reason = fatal.reason;
    // Stays false when the call writes no answer, which then counts as a false one.
    bool shown = false;
    Engine::ScriptArgument answer = Engine::Arg(shown);
    CallScriptMethodWith(this, "OnFatalDisconnect", &answer, reason);
    if (shown) {
        fatal.screenShown->store(true);
        fatal.falseAnswers = 0;
        return;
    }
    // Only false answers in a row count. The fourth one shows the box, about 6 s after the first
    // ask: 0, 2, 4 and 6 s.
    if (++fatal.falseAnswers > kFalseAnswersBeforeBox) fatal.box->Show(fatal.reason);
}

void NetworkGameSystem::QuitGame() {
    WriteLastExit(fatal.reason);
    Log::Info("Closing the game after a disconnect");
    Win::TerminateProcess(0);
}

}  // namespace Vantorel
