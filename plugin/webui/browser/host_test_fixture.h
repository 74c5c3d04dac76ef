#pragma once
// The web interface on the runtime stand-in with its fake backend: a temporary machine with the
// plug-in folder P, the runtime laid out as P\cef\libcef.dll (or not), the game's window, an
// active command line, the game log and the overlay calls recorded. Waits are on conditions,
// never on time.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/browser/runtime/fake_control.h"
#include "platform/win/command_line.h"
#include "platform/win/environment.h"
#include "platform/win/library_loading.h"
#include "platform/win/temporary_machine.h"
#include "platform/win/text.h"
#include "platform/win/window.h"
#include "plugin/core/base/log.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/host.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/browser/host_thread_state.h"
#include "plugin/webui/browser/interface_source.h"
#include "plugin/webui/browser/overlay_calls.h"
#include "plugin/webui/shared/boot_log.h"
#include "tests/support/eventually.h"

namespace WebUITesting {

// Records the overlay calls; InstallHooks answers as told and may report a size.
class OverlayRecorder : public WebUI::OverlayCalls {
public:
    bool installResult = true;
    bool reportSize = true;
    bool throwOnInstall = false;

    bool InstallHooks() override {
        Note("InstallHooks");
        if (throwOnInstall) throw std::runtime_error("probe failed");
        if (installResult && reportSize) WebUI::SetViewSize(1280, 720);
        return installResult;
    }
    void RemoveHooks() override { Note("RemoveHooks"); }
    void AttachInput(Win::HWND) override { Note("AttachInput"); }
    void DetachInput() override { Note("DetachInput"); }
    void PostFocus(bool focus) override { Note(focus ? "PostFocus 1" : "PostFocus 0"); }

    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    int Count(const std::string& call) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    bool WaitFor(const std::string& call) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return std::find(calls_.begin(), calls_.end(), call) != calls_.end(); });
    }

private:
    void Note(std::string call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
};

class WebUIHostTest : public testing::Test {
protected:
    void SetUp() override {
        pluginHost_ = machine_.Root() / "drive_c" / "game" / "red4ext" / "plugins" / "VantorelMP";
        std::filesystem::create_directories(pluginHost_ / "ui");
        std::ofstream(pluginHost_ / "ui" / "index.html") << "<!doctype html><title>test</title>";
        WebUI::SetPluginFolderForTesting("C:\\game\\red4ext\\plugins\\VantorelMP");
        Win::SetCommandLine(CommandLine());
        Win::SetEnvironmentVariable("LOCALAPPDATA", "C:\\Users\\player\\AppData\\Local");
        Vantorel::Log::SetSink([this](Vantorel::Log::Level, std::string_view line) {
            {
                std::lock_guard lock(logMutex_);
                log_.emplace_back(line);
            }
            logChanged_.notify_all();
        });
        WebUI::SetOverlayCallsForTesting(&overlay_);
        WebUI::ResetHostForTesting();
        WebUI::ResetBridgeForTesting();
        WebUI::ResetInterfaceSourceForTesting();
    }

    void TearDown() override {
        WebUI::Stop();
        if (window_) Win::DestroyWindow(window_);
        WebUI::SetOverlayCallsForTesting(nullptr);
        Vantorel::Log::SetSink({});
        WebUI::SetPluginFolderForTesting("");
        if (BrowserRuntime::FakeBrowserControl* control = FindControl()) control->Reset();
    }

    virtual std::string CommandLine() { return "Cyberpunk2077.exe --vantorel-token=abc"; }

    // P\cef\libcef.dll: the runtime stand-in with the fake backend.
    void LayOutRuntime() {
        std::filesystem::create_directories(pluginHost_ / "cef");
        std::filesystem::create_symlink(std::filesystem::path(VANTOREL_BIN_DIR) / "libvantorel_cef_runtime.so",
                                        pluginHost_ / "cef" / "libcef.dll");
    }

    BrowserRuntime::FakeBrowserControl* FindControl() {
        Win::HMODULE runtime = Win::GetModuleHandle("libcef.dll");
        if (!runtime) return nullptr;
        auto entry = reinterpret_cast<BrowserRuntime::FakeBrowserControl* (*)()>(
            Win::GetProcAddress(runtime, "vantorel_fake_browser_control"));
        return entry ? entry() : nullptr;
    }

    // Loads the laid-out runtime into the process (as the host thread will) and gives its control.
    BrowserRuntime::FakeBrowserControl& Control() {
        if (!Win::GetModuleHandle("libcef.dll")) {
            std::u16string path = Win::Widen("C:\\game\\red4ext\\plugins\\VantorelMP\\cef\\libcef.dll");
            Win::LoadLibraryExW(path.c_str(), nullptr, 0);
        }
        BrowserRuntime::FakeBrowserControl* control = FindControl();
        if (!control) throw std::runtime_error("the runtime stand-in is not loaded");
        return *control;
    }

    Win::HWND CreateGameWindow() {
        return Win::CreateWindowExW(0, u"W2ViewportClass", u"Cyberpunk 2077", Win::WS_VISIBLE, nullptr);
    }

    // The runtime laid out, the game's window there, the host started and the browser alive.
    void StartBrowser(bool autoLoad = true) {
        LayOutRuntime();
        Control().Reset();
        Control().SetAutoLoad(autoLoad);
        window_ = CreateGameWindow();
        WebUI::Start();
        ASSERT_TRUE(Control().WaitForBrowser());
        ASSERT_TRUE(WaitForLog(autoLoad ? "[webui] page loaded, status 200" : "[webui] CEF ready, page vantorel://ui/index.html, built-in"));
        // The host thread logs before it creates the browser; emits before it is ready are lost.
        ASSERT_TRUE(TestSupport::Eventually([] { return WebUI::IsReady(); }));
        ClearLog();
        Control().ClearHostCalls();
        overlay_.Clear();
    }

    std::vector<std::string> BootLines() {
        std::ifstream in(pluginHost_ / "boot.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line.size() > 13 ? line.substr(13) : line);
        return lines;
    }

    // The active source becomes a server package whose file then failed its check, so that the
    // built-in one is wanted (on the steady clock as it stands). The switch keeps a failed version
    // for the process's life: each call takes a version of its own.
    void ActivateAFailedServerPackage() {
        static uint32_t nextVersion = 7;
        WebUI::UiSource server;
        server.kind = Vantorel::Packages::PackageSource::Server;
        server.version = nextVersion++;
        server.folder = pluginHost_ / "store";
        WebUI::Source().SetWanted(server, WebUI::SteadySeconds());
        WebUI::Source().Commit(WebUI::SteadySeconds());
        WebUI::Source().MarkFailed(server, WebUI::SteadySeconds());
    }

    std::vector<std::string> Log() {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    void ClearLog() {
        std::lock_guard lock(logMutex_);
        log_.clear();
    }
    bool WaitForLog(const std::string& line, std::chrono::seconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(logMutex_);
        return logChanged_.wait_for(lock, limit,
                                    [&] { return std::find(log_.begin(), log_.end(), line) != log_.end(); });
    }
    int CountLog(const std::string& line) {
        std::lock_guard lock(logMutex_);
        return static_cast<int>(std::count(log_.begin(), log_.end(), line));
    }

    Win::TemporaryMachine machine_;
    std::filesystem::path pluginHost_;
    OverlayRecorder overlay_;
    Win::HWND window_ = nullptr;

private:
    std::mutex logMutex_;
    std::condition_variable logChanged_;
    std::vector<std::string> log_;
};

}  // namespace WebUITesting
