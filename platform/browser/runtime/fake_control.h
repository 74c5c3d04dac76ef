#pragma once
// The fake backend's control surface, exported by the runtime library as
// "vantorel_fake_browser_control". A test scripts what the one browser does (paints, loads,
// console lines, popups, navigations, process messages from any frame, resource requests) and
// reads back every host call and what the runtime was started with. Every scripted event runs
// the plug-in's handler on the runtime's UI thread (requests on its IO thread) and returns when
// the handler has.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/browser/cef_app.h"
#include "platform/browser/runtime/resource_load.h"

namespace BrowserRuntime {

struct FakeFrame {
    bool main = true;
    std::string url;  // empty: the main frame's current address
};

class FakeBrowserControl {
public:
    // Forgets the record and the host calls and restores the defaults below.
    virtual void Reset() = 0;
    // Defaults: the plug-in's hash, creation accepted, the start page loaded, close honoured.
    virtual void SetApiHash(const std::string& hash) = 0;
    virtual void SetCreateBrowserResult(bool accepted) = 0;
    // On: creation and LoadURL fetch the page through the plug-in's guard and scheme and end
    // with OnLoadEnd (or OnLoadError). Off: the test sends the load events itself.
    virtual void SetAutoLoad(bool load) = 0;
    // On: CloseBrowser never brings OnBeforeClose.
    virtual void SetIgnoreClose(bool ignore) = 0;

    // "CefInitialize", "switch name[=value]", "scheme name options", "factory scheme domain",
    // "CreateBrowser url", "CefShutdown", "thread affinity: what".
    virtual std::vector<std::string> Record() = 0;
    virtual CefSettings Settings() = 0;
    virtual CefWindowInfo WindowInfo() = 0;
    virtual CefBrowserSettings BrowserSettings() = 0;

    // Waits (at most 10 s) until OnAfterCreated has run; false when it did not.
    virtual bool WaitForBrowser() = 0;
    virtual bool HasBrowser() = 0;
    // Every call on the host and the frames, one text each ("SetFocus 1", "LoadURL url", ...).
    virtual std::vector<std::string> HostCalls() = 0;
    virtual void ClearHostCalls() = 0;

    virtual CefRect ViewRect() = 0;
    virtual void Paint(cef_paint_element_type_t type, const RectList& dirty, const std::vector<uint8_t>& buffer,
                       int width, int height) = 0;
    virtual void LoadEnd(FakeFrame frame, int httpStatus) = 0;
    virtual void LoadError(FakeFrame frame, int errorCode, const std::string& text, const std::string& url) = 0;
    virtual bool Console(cef_log_severity_t level, const std::string& message, const std::string& source, int line) = 0;
    // True when the plug-in cancelled it.
    virtual bool Popup(const std::string& url) = 0;
    virtual bool Navigate(FakeFrame frame, const std::string& url) = 0;
    // True when the plug-in handled it; no frame stands for a message without one.
    virtual bool ProcessMessage(std::optional<FakeFrame> frame, CefRefPtr<CefProcessMessage> message) = 0;
    virtual ResourceReply Fetch(const std::string& method, const std::string& url) = 0;

protected:
    ~FakeBrowserControl() = default;
};

}  // namespace BrowserRuntime
