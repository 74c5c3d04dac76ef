/*
 * Keeps one windowless browser and passes its callbacks to the rest of the plug-in: paints go to
 * the shared frame, page messages to the bridge, and load, console and blocking events to the log.
 * CreateBrowser stores the client before it asks for the browser, and OnAfterCreated later fills
 * in the browser reference. Outgoing calls for input, focus, scripts and resizing look that
 * reference up afresh, through Host or MainFrame, and do nothing when it is null. OnBeforeClose
 * clears the reference, while ReleaseClient drops the client itself.
 */
#include "plugin/webui/browser/client.h"

#include "platform/browser/cef_app.h"
#include "platform/win/clock.h"
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/browser/outside_text.h"
#include "plugin/webui/browser/shared_frame.h"

namespace WebUI::Cef {
namespace {

constexpr uint32_t kDefaultViewWidth = 1280;
constexpr uint32_t kDefaultViewHeight = 720;
constexpr size_t kLoggedUrlBytes = 200;

// Guards the process-wide client reference and every client's browser reference. No runtime
// call is made while it is held.
std::mutex clientLock;
CefRefPtr<Client> currentClient;

// Overrides no handler, so the tools window's callbacks never reach Client; sharing Client would
// let that window's OnAfterCreated replace the page's browser reference.
class DevToolsClient : public CefClient {
    IMPLEMENT_REFCOUNTING(DevToolsClient);
};

// CurrentClient and Browser each take and release clientLock in turn; the mutex is not recursive,
// so this must not be called with it held. The counted reference returned keeps the browser object
// alive after the lock is gone.
CefRefPtr<CefBrowser> CurrentBrowser() {
    if (!IsCefInitialized()) return nullptr;
    CefRefPtr<Client> client = CurrentClient();
    return client ? client->Browser() : nullptr;
}

CefRefPtr<CefFrame> MainFrame() {
    CefRefPtr<CefBrowser> browser = CurrentBrowser();
    return browser ? browser->GetMainFrame() : nullptr;
}


}  // namespace

Client::Client() : guard_(new Scheme::RequestGuard([](const std::string& line) { Log(line); })) {}

CefRefPtr<CefBrowser> Client::Browser() {
    std::lock_guard lock(clientLock);
    return browser_;
}

// False leaves a message of another name unhandled. A dropped vtl_send still returns true, because
// it has been dealt with. The sender's frame is checked before its arguments are read.
bool Client::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_process_id_t,
                                      CefRefPtr<CefProcessMessage> message) {
    if (!message || message->GetName().ToString() != "vtl_send") return false;
    if (!frame || !IsUiFrameUrl(frame->IsMain(), ToUtf8(frame->GetURL()))) {
        Log("bridge call from a foreign frame is dropped");
        return true;
    }
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    // Size comes first, so both indexes exist when their types are read; both must be strings
    // before GetString is used.
    if (!arguments || arguments->GetSize() != 2 || arguments->GetType(0) != VTYPE_STRING ||
        arguments->GetType(1) != VTYPE_STRING) {
        Log("bridge call with wrong arguments is dropped");
        return true;
    }
    OnPageMessage(ToUtf8(arguments->GetString(0)), ToUtf8(arguments->GetString(1)));
    return true;
}

void Client::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) {
    uint32_t width = 0;
    uint32_t height = 0;
    ViewSize(width, height);
    // Each dimension falls back separately: a width of 0 with a height of 900 gives 1280 by 900.
    rect = {0, 0, static_cast<int>(width ? width : kDefaultViewWidth),
            static_cast<int>(height ? height : kDefaultViewHeight)};
}

void Client::OnPaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t type, const RectList& dirtyRects,
                     const void* buffer, int width, int height) {
    // Only the view: the runtime's own popup widgets are never drawn.
    if (type != PET_VIEW) return;
    // The runtime's buffer is valid only during this callback, so the pixels have to be copied
    // before it returns.
    CopyPaint(GetSharedFrame(), dirtyRects, buffer, width, height);
}

bool Client::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int, const CefString& targetUrl,
                           const CefString&, bool) {
    Log("popup blocked: " + OutsideText(ToUtf8(targetUrl)));
    return true;
}

void Client::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    {
        std::lock_guard lock(clientLock);
        browser_ = browser;
    }
    // A SetHidden call made before the browser existed found no host and was lost, so the current
    // visibility is applied here.
    if (browser) browser->GetHost()->WasHidden(!IsVisible());
}

void Client::OnBeforeClose(CefRefPtr<CefBrowser>) {
    {
        std::lock_guard lock(clientLock);
        browser_ = nullptr;
    }
    // Comes after the reference is cleared and the lock released, so a woken waiter sees the
    // browser gone and can take the lock at once.
    Win::WakeClockWaiters();  // the shutdown waits for this on the steady clock
}

void Client::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int httpStatusCode) {
    if (!frame || !frame->IsMain()) return;
    // The held events first: whoever reads the line finds the load's work done.
    FlushPendingEmits();
    Log("page loaded, status " + std::to_string(httpStatusCode));
}

void Client::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                         const CefString& errorText, const CefString& failedUrl) {
    // A cancelled navigation, such as one OnBeforeBrowse refuses, ends as ERR_ABORTED and is not
    // logged as a failure.
    if (!frame || !frame->IsMain() || errorCode == ERR_ABORTED) return;
    Log("load error " + std::to_string(errorCode) + " " + OutsideText(ToUtf8(errorText)) + " " +
        OutsideText(ToUtf8(failedUrl)));
}

bool Client::OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t level, const CefString& message,
                              const CefString& source, int line) {
    // Outside developer mode only errors and worse are logged. Returning false below leaves the
    // runtime's own console handling in place.
    if (IsDevMode() || level >= LOGSEVERITY_ERROR) {
        Log("console: " + OutsideText(ToUtf8(message)) + " (" + OutsideText(ToUtf8(source)) + ":" +
            std::to_string(line) + ")");
    }
    return false;
}

// The frame is ignored, so the same URL rule covers subframes. True cancels the navigation.
bool Client::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request, bool, bool) {
    std::string url = request ? ToUtf8(request->GetURL()) : "";
    if (IsUiUrl(url)) return false;
    Log("navigation blocked: " + OutsideText(url, kLoggedUrlBytes));
    return true;
}

CefRefPtr<CefResourceRequestHandler> Client::GetResourceRequestHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                       CefRefPtr<CefRequest>, bool, bool,
                                                                       const CefString&, bool& disableDefaultHandling) {
    disableDefaultHandling = false;
    return guard_;
}

bool CreateBrowser(Win::HWND window) {
    CefWindowInfo windowInfo;
    windowInfo.SetAsWindowless(window);
    windowInfo.runtime_style = CEF_RUNTIME_STYLE_ALLOY;
    CefBrowserSettings settings;
    settings.windowless_frame_rate = 60;
    // Zero alpha makes the page background transparent, so unpainted areas keep alpha 0 in the
    // frame.
    settings.background_color = 0;
    CefRefPtr<Client> client = new Client();
    {
        std::lock_guard lock(clientLock);
        currentClient = client;
    }
    // Creation is asynchronous: true means the request was accepted, and Host stays null until
    // OnAfterCreated has run.
    return CefBrowserHost::CreateBrowser(windowInfo, client, kStartPage, settings, nullptr, nullptr);
}

CefRefPtr<Client> CurrentClient() {
    std::lock_guard lock(clientLock);
    return currentClient;
}

void ReleaseClient() {
    // Declared before the lock and so destroyed after it: if this is the last reference, the
    // client and its browser reference are torn down with the mutex free.
    CefRefPtr<Client> released;
    std::lock_guard lock(clientLock);
    released = std::move(currentClient);
    currentClient = nullptr;
}

void RunScript(const std::string& code) {
    if (CefRefPtr<CefFrame> frame = MainFrame()) frame->ExecuteJavaScript(code, "vantorel://bridge", 0);
}

// Loads the start page by address, so the result does not depend on where the main frame currently
// is.
void Reload() {
    if (CefRefPtr<CefFrame> frame = MainFrame()) frame->LoadURL(kStartPage);
}

CefRefPtr<CefBrowserHost> Host() {
    CefRefPtr<CefBrowser> browser = CurrentBrowser();
    return browser ? browser->GetHost() : nullptr;
}

void SetFocus(bool focus) {
    if (CefRefPtr<CefBrowserHost> host = Host()) host->SetFocus(focus);
}

void SetHidden(bool hidden) {
    CefRefPtr<CefBrowserHost> host = Host();
    if (!host) return;
    host->WasHidden(hidden);
    // A hidden browser does not paint, so showing it requests a full view paint, after WasHidden
    // has made it visible.
    if (!hidden) host->Invalidate(PET_VIEW);
}

void NotifyResized() {
    CefRefPtr<CefBrowserHost> host = Host();
    if (!host) return;
    // Makes the runtime ask GetViewRect for the new size, so the size ViewSize reports must be
    // updated before this call.
    host->WasResized();
    host->Invalidate(PET_VIEW);
}

void OpenDevTools() {
    CefRefPtr<CefBrowserHost> host = Host();
    if (!host) return;
    constexpr int kDefaultPosition = static_cast<int>(0x80000000);  // CW_USEDEFAULT
    constexpr uint32_t kClipChildren = 0x02000000;
    constexpr uint32_t kClipSiblings = 0x04000000;
    CefWindowInfo windowInfo;
    windowInfo.SetAsPopup(nullptr, "Vantorel WebUI DevTools");
    windowInfo.style = Win::WS_OVERLAPPEDWINDOW | kClipChildren | kClipSiblings | Win::WS_VISIBLE;
    windowInfo.x = windowInfo.y = windowInfo.width = windowInfo.height = kDefaultPosition;
    host->ShowDevTools(windowInfo, new DevToolsClient(), CefBrowserSettings(), CefPoint{0, 0});
}

void SendKey(int32_t type, int32_t windowsKeyCode, int32_t nativeKeyCode, uint32_t modifiers) {
    CefRefPtr<CefBrowserHost> host = Host();
    if (!host) return;
    CefKeyEvent event;
    event.type = static_cast<cef_key_event_type_t>(type);
    event.modifiers = modifiers;
    event.windows_key_code = windowsKeyCode;
    event.native_key_code = nativeKeyCode;
    // Alt with a raw key down or key up gives 1; Alt with KEYEVENT_CHAR gives 0, as does any key
    // without Alt.
    event.is_system_key = (modifiers & EVENTFLAG_ALT_DOWN) != 0 && type != KEYEVENT_CHAR ? 1 : 0;
    host->SendKeyEvent(event);
}

void SendMouseClick(int32_t x, int32_t y, uint32_t modifiers, int32_t button, bool up, int32_t clickCount) {
    if (CefRefPtr<CefBrowserHost> host = Host()) {
        host->SendMouseClickEvent({x, y, modifiers}, static_cast<cef_mouse_button_type_t>(button), up, clickCount);
    }
}

void SendMouseMove(int32_t x, int32_t y, uint32_t modifiers, bool leave) {
    if (CefRefPtr<CefBrowserHost> host = Host()) host->SendMouseMoveEvent({x, y, modifiers}, leave);
}

void SendMouseWheel(int32_t x, int32_t y, uint32_t modifiers, int32_t deltaX, int32_t deltaY) {
    if (CefRefPtr<CefBrowserHost> host = Host()) host->SendMouseWheelEvent({x, y, modifiers}, deltaX, deltaY);
}

// Text of 3 UTF-16 units with caret 1 is underlined over 0 to 3 and gets the empty selection 1 to
// 1. The caret is cast to unsigned, so it must not be negative. The invalid range means no
// existing text is replaced.
void ImeCompose(const std::u16string& text, int32_t caret) {
    CefRefPtr<CefBrowserHost> host = Host();
    if (!host) return;
    CefCompositionUnderline underline;
    underline.range = {0, static_cast<uint32_t>(text.size())};
    underline.color = CefColorSetARGB(255, 0, 0, 0);
    underline.background_color = 0;
    underline.thick = 0;
    underline.style = CEF_CUS_SOLID;
    auto at = static_cast<uint32_t>(caret);
    host->ImeSetComposition(CefString(text), {underline}, CefRangeInvalid, CefRange{at, at});
}

void ImeCommit(const std::u16string& text) {
    if (CefRefPtr<CefBrowserHost> host = Host()) host->ImeCommitText(CefString(text), CefRangeInvalid, 0);
}

void ImeCancel() {
    if (CefRefPtr<CefBrowserHost> host = Host()) host->ImeCancelComposition();
}

std::string ToUtf8(const CefString& text) { return text.empty() ? std::string() : text.ToString(); }

}  // namespace WebUI::Cef
