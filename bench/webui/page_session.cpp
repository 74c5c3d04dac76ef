/*
 * Runs the web interface inside the benchmark process: the constructor lays out a plug-in folder
 * on disk, points the host at it, swaps in the no-op overlay and starts the host. Log lines go
 * into log_ under mutex_, and WaitForLog sleeps on changed_ until the wanted line turns up, which
 * is also how the constructor learns that the page has loaded. The folder, log sink and overlay
 * calls are set process-wide, so sessions must not overlap.
 */
#include "bench/webui/page_session.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/win/command_line.h"
#include "platform/win/environment.h"
#include "plugin/core/base/log.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/host.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/browser/host_thread_state.h"
#include "plugin/webui/browser/interface_source.h"
#include "plugin/webui/browser/overlay_calls.h"
#include "plugin/webui/shared/boot_log.h"

namespace WebUIBench {

// In place of the overlay: the view's size at once, and nothing drawn.
class PageSession::Overlay : public WebUI::OverlayCalls {
public:
    bool InstallHooks() override {
        WebUI::SetViewSize(1280, 720);
        return true;
    }
    void RemoveHooks() override {}
    void AttachInput(Win::HWND) override {}
    void DetachInput() override {}
    void PostFocus(bool) override {}
};

PageSession::PageSession(const std::string& backend, const std::string& script) : overlay_(new Overlay()) {
    namespace fs = std::filesystem;
    const fs::path plugin = machine_.Root() / "drive_c" / "game" / "red4ext" / "plugins" / "VantorelMP";
    fs::create_directories(plugin / "ui");
    fs::create_directories(plugin / "cef");
    std::ofstream(plugin / "ui" / "index.html") << "<!doctype html><script src=app.js></script>";
    std::ofstream(plugin / "ui" / "app.js") << script;
    fs::create_symlink(fs::path(VANTOREL_BIN_DIR) / "libvantorel_cef_runtime.so", plugin / "cef" / "libcef.dll");
    std::ofstream(plugin / "cef" / "backend") << backend << "\n";
    WebUI::SetPluginFolderForTesting("C:\\game\\red4ext\\plugins\\VantorelMP");
    Win::SetCommandLine("Cyberpunk2077.exe --vantorel-token=bench");
    Win::SetEnvironmentVariable("LOCALAPPDATA", "C:\\Users\\player\\AppData\\Local");
    // Set before the host starts, so that no line it logs on the way up can slip past the wait at
    // the end.
    Vantorel::Log::SetSink([this](Vantorel::Log::Level, std::string_view line) {
        {
            std::lock_guard lock(mutex_);
            log_.emplace_back(line);
        }
        changed_.notify_all();
    });
    WebUI::SetOverlayCallsForTesting(overlay_.get());
    WebUI::ResetHostForTesting();
    WebUI::ResetBridgeForTesting();
    WebUI::ResetInterfaceSourceForTesting();
    window_ = Win::CreateWindowExW(0, u"W2ViewportClass", u"Cyberpunk 2077", Win::WS_VISIBLE, nullptr);
    WebUI::Start();
    ready_ = WaitForLog("[webui] page loaded, status 200", std::chrono::seconds(60));
}

PageSession::~PageSession() {
    // The host stops first, while its window, overlay and sink still exist. The sink and the
    // overlay pointer are then cleared here because they refer to this object, whose members are
    // destroyed right after this body.
    WebUI::Stop();
    Win::DestroyWindow(window_);
    WebUI::SetOverlayCallsForTesting(nullptr);
    Vantorel::Log::SetSink({});
    WebUI::SetPluginFolderForTesting("");
}

bool PageSession::WaitForLog(const std::string& line, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    // The whole line must match. log_ is never emptied, so a line that arrived before the call
    // counts at once.
    return changed_.wait_for(lock, limit, [&] { return std::find(log_.begin(), log_.end(), line) != log_.end(); });
}

}  // namespace WebUIBench
