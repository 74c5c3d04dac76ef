#pragma once
// The web runtime the windows need, WebView2 on Windows: present, or installed on the player's
// word through Microsoft's bootstrapper, which runs only once the platform has checked its
// signature.
#include <functional>
#include <string>

#include "launcher/app/result.h"

namespace app {

// Test mode with VANTOREL_FAKE_NO_WEBVIEW2 set counts the runtime as missing; otherwise its
// loader is asked for the installed version.
bool webview2_present();

// What the prerequisite check does to the world; the live steps act on this machine.
struct WebView2Steps {
    std::function<bool()> present;
    bool test_mode = false;
    bool russian = false;
    // Shows a warning box with these buttons (Win::MB_YESNO or Win::MB_OK); the answer.
    std::function<int(const std::string& text, unsigned buttons)> ask;
    std::function<util::Result<std::string>(const std::string& url)> download;
    // Writes the file under the name in the temporary folder; its Windows path.
    std::function<util::Result<std::string>(const std::string& name, const std::string& bytes)> save;
    std::function<bool(const std::string& path)> signed_by_publisher;
    std::function<void(const std::string& path)> run_bootstrapper;
    std::function<void(const std::string& path)> remove;
    std::function<void(const std::string& url)> open_page;
};

WebView2Steps live_webview2_steps();

// True when the runtime is (now) present. Missing outside test mode, the player is asked whether
// to install it; a bootstrapper that cannot be had, is not signed or does not install it leads to
// the download page and false.
bool ensure_webview2(const WebView2Steps& steps);
bool ensure_webview2();

}  // namespace app
