#pragma once
// The one off-screen browser and every call into it. The client receives the browser's
// callbacks on the runtime's UI thread (paint, lifetime, load, console, navigation, requests,
// page messages); the calls below may come from any thread and do nothing while the runtime is
// not initialised or no browser is alive.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/browser/cef_handlers.h"
#include "platform/win/window.h"
#include "plugin/webui/browser/scheme.h"

namespace WebUI::Cef {

inline constexpr const char* kStartPage = "vantorel://ui/index.html";

class Client : public CefClient,
               public CefRenderHandler,
               public CefLifeSpanHandler,
               public CefLoadHandler,
               public CefDisplayHandler,
               public CefRequestHandler {
public:
    Client();

    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message) override;

    void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
    void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const RectList& dirtyRects,
                 const void* buffer, int width, int height) override;

    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int popupId,
                       const CefString& targetUrl, const CefString& targetFrameName, bool userGesture) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;

    bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, cef_log_severity_t level, const CefString& message,
                          const CefString& source, int line) override;

    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                        bool userGesture, bool isRedirect) override;
    CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser> browser,
                                                                   CefRefPtr<CefFrame> frame,
                                                                   CefRefPtr<CefRequest> request, bool isNavigation,
                                                                   bool isDownload, const CefString& requestInitiator,
                                                                   bool& disableDefaultHandling) override;

    // The browser reference, read and changed under the client lock.
    CefRefPtr<CefBrowser> Browser();

private:
    CefRefPtr<CefBrowser> browser_;
    const CefRefPtr<Scheme::RequestGuard> guard_;
    IMPLEMENT_REFCOUNTING(Client);
};

// Host thread: requests the browser on the start page. False when the runtime refused.
bool CreateBrowser(Win::HWND window);
// The process-wide client (null before CreateBrowser and after Shutdown releases it).
CefRefPtr<Client> CurrentClient();
void ReleaseClient();

void RunScript(const std::string& code);
void Reload();
CefRefPtr<CefBrowserHost> Host();
void SetFocus(bool focus);
void SetHidden(bool hidden);
void NotifyResized();
void OpenDevTools();
void SendKey(int32_t type, int32_t windowsKeyCode, int32_t nativeKeyCode, uint32_t modifiers);
void SendMouseClick(int32_t x, int32_t y, uint32_t modifiers, int32_t button, bool up, int32_t clickCount);
void SendMouseMove(int32_t x, int32_t y, uint32_t modifiers, bool leave);
void SendMouseWheel(int32_t x, int32_t y, uint32_t modifiers, int32_t deltaX, int32_t deltaY);
void ImeCompose(const std::u16string& text, int32_t caret);
void ImeCommit(const std::u16string& text);
void ImeCancel();

std::string ToUtf8(const CefString& text);

}  // namespace WebUI::Cef
