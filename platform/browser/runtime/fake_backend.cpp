// The fake backend: one scripted browser that records every call made on it and runs the
// plug-in's handlers on the runtime's threads when a test scripts an event.
#include <chrono>
#include <condition_variable>
#include <cstdio>

#include "platform/browser/runtime/fake_control.h"
#include "platform/browser/runtime/runtime.h"

namespace BrowserRuntime {
namespace {

std::string Flag(bool value) { return value ? "1" : "0"; }

class FakeBrowser;

// All of the fake's state, guarded by mutex. The mutex is not recursive and client handlers call
// back into the browser, which locks it, so handlers are called with it released.
struct FakeState {
    std::mutex mutex;
    std::condition_variable changed;
    // When false, CreateBrowser returns false and posts nothing to the UI thread.
    bool createAccepted = true;
    // When true, creation and LoadURL run a whole load through the client's handlers; when false
    // they only store the address in mainUrl.
    bool autoLoad = true;
    // When true, CloseBrowser is recorded but the browser stays, like a page that does not close.
    bool ignoreClose = false;
    CefWindowInfo windowInfo;
    CefBrowserSettings browserSettings;
    // Stays set after the browser has closed, until Shutdown or the next accepted CreateBrowser.
    CefRefPtr<CefClient> client;
    CefRefPtr<FakeBrowser> browser;  // from OnAfterCreated until OnBeforeClose
    // Closing does not clear this, so it has to be read together with browser.
    bool created = false;            // OnAfterCreated has returned
    std::string mainUrl;
    std::vector<std::string> hostCalls;
};

// Allocated once and never deleted, so a runtime thread that is still running at process exit does
// not meet a destroyed mutex.
FakeState& Fake() {
    static auto* state = new FakeState();
    return *state;
}

// Takes the mutex itself, so the caller must not hold it.
void HostCall(std::string call) {
    std::lock_guard lock(Fake().mutex);
    Fake().hostCalls.push_back(std::move(call));
}

// A snapshot: the address is fixed at construction, and a later navigation does not change it.
// GetMainFrame makes a new object on each call, so two main frames cannot be compared by pointer.
class FakeFrameObject : public CefFrame {
public:
    FakeFrameObject(CefRefPtr<CefBrowser> browser, bool main, std::string url)
        : browser_(browser), main_(main), url_(std::move(url)) {}

    bool IsValid() override { return true; }
    bool IsMain() override { return main_; }
    CefString GetURL() override { return url_; }
    // Nothing is run; the line reads as script address, colon, start line, then the code.
    void ExecuteJavaScript(const CefString& code, const CefString& scriptUrl, int startLine) override {
        HostCall("ExecuteJavaScript " + scriptUrl.ToString() + ":" + std::to_string(startLine) + " " + code.ToString());
    }
    void LoadURL(const CefString& url) override;
    CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
    // Only the message's name is recorded, not its arguments or its target process.
    void SendProcessMessage(cef_process_id_t, CefRefPtr<CefProcessMessage> message) override {
        HostCall("SendProcessMessage " + message->GetName().ToString());
    }

private:
    CefRefPtr<CefBrowser> browser_;
    bool main_;
    std::string url_;
    IMPLEMENT_REFCOUNTING(FakeFrameObject);
};

std::string RangeText(const CefRange& range) { return std::to_string(range.from) + "-" + std::to_string(range.to); }

// Browser and host are one object with one reference count, so holding either interface keeps both
// alive. Most input calls only add a line of text to the record, whose exact format is what tests
// compare against.
class FakeBrowser : public CefBrowser, public CefBrowserHost {
public:
    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    CefRefPtr<CefFrame> GetMainFrame() override {
        // Locks the fake's mutex, so this must not be called while holding it.
        std::lock_guard lock(Fake().mutex);
        return new FakeFrameObject(this, true, Fake().mainUrl);
    }
    int GetIdentifier() override { return 1; }
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }

    void CloseBrowser(bool force) override;
    void SetFocus(bool focus) override { HostCall("SetFocus " + Flag(focus)); }
    void WasHidden(bool hidden) override { HostCall("WasHidden " + Flag(hidden)); }
    void WasResized() override { HostCall("WasResized"); }
    void Invalidate(cef_paint_element_type_t type) override { HostCall("Invalidate " + std::to_string(type)); }
    void ShowDevTools(const CefWindowInfo& info, CefRefPtr<CefClient> client, const CefBrowserSettings&,
                      const CefPoint& at) override {
        char style[16];
        // Padded to eight hex digits, so a style of 1 reads 00000001; with the NUL that takes 9 of
        // the 16 bytes.
        std::snprintf(style, sizeof style, "%08x", info.style);
        HostCall("ShowDevTools " + info.window_name.ToString() + " style=" + style + " client=" + Flag(bool(client)) +
                 " at=" + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    // Characters and flags are recorded as numbers, so a typed "a" appears as char=97.
    void SendKeyEvent(const CefKeyEvent& e) override {
        HostCall("SendKeyEvent type=" + std::to_string(e.type) + " modifiers=" + std::to_string(e.modifiers) +
                 " code=" + std::to_string(e.windows_key_code) + " native=" + std::to_string(e.native_key_code) +
                 " system=" + std::to_string(e.is_system_key) + " char=" + std::to_string(e.character) +
                 " unmodified=" + std::to_string(e.unmodified_character) +
                 " editable=" + std::to_string(e.focus_on_editable_field));
    }
    void SendMouseClickEvent(const CefMouseEvent& e, cef_mouse_button_type_t button, bool up, int count) override {
        HostCall("SendMouseClickEvent " + Point(e) + " button=" + std::to_string(button) + " up=" + Flag(up) +
                 " count=" + std::to_string(count));
    }
    void SendMouseMoveEvent(const CefMouseEvent& e, bool leave) override {
        HostCall("SendMouseMoveEvent " + Point(e) + " leave=" + Flag(leave));
    }
    void SendMouseWheelEvent(const CefMouseEvent& e, int dx, int dy) override {
        HostCall("SendMouseWheelEvent " + Point(e) + " delta=" + std::to_string(dx) + "," + std::to_string(dy));
    }
    void ImeSetComposition(const CefString& text, const std::vector<CefCompositionUnderline>& underlines,
                           const CefRange& replacement, const CefRange& selection) override {
        std::string call = "ImeSetComposition " + text.ToString();
        for (const CefCompositionUnderline& u : underlines) {
            // The longest text is 7 + 8 + 12 + 8 = 35 characters plus the NUL, which fits in 48.
            // Each underline adds its own segment, so an empty list leaves none in the line.
            char colours[48];
            std::snprintf(colours, sizeof colours, " color=%08x background=%08x", u.color, u.background_color);
            call += " underline=" + RangeText(u.range) + colours + " thick=" + std::to_string(u.thick) +
                    " style=" + std::to_string(u.style);
        }
        HostCall(call + " replace=" + RangeText(replacement) + " select=" + RangeText(selection));
    }
    void ImeCommitText(const CefString& text, const CefRange& replacement, int cursor) override {
        HostCall("ImeCommitText " + text.ToString() + " replace=" + RangeText(replacement) +
                 " cursor=" + std::to_string(cursor));
    }
    void ImeCancelComposition() override { HostCall("ImeCancelComposition"); }

private:
    static std::string Point(const CefMouseEvent& e) {
        return "x=" + std::to_string(e.x) + " y=" + std::to_string(e.y) + " modifiers=" + std::to_string(e.modifiers);
    }
    IMPLEMENT_REFCOUNTING(FakeBrowser);
};

// Returns a counted reference taken under the lock, so the client stays alive for the caller even
// if Shutdown clears the field meanwhile. Null before the first accepted creation.
CefRefPtr<CefClient> CurrentClient() {
    std::lock_guard lock(Fake().mutex);
    return Fake().client;
}

// Null before the UI task of CreateBrowser has run and again once the browser is closing.
CefRefPtr<FakeBrowser> CurrentBrowser() {
    std::lock_guard lock(Fake().mutex);
    return Fake().browser;
}

// An empty address stands for the main frame's current one.
CefRefPtr<CefFrame> MakeFrame(const FakeFrame& frame) {
    std::string url = frame.url;
    if (url.empty()) {
        // The lock ends with this block because CurrentBrowser below takes the same mutex.
        std::lock_guard lock(Fake().mutex);
        url = Fake().mainUrl;
    }
    return new FakeFrameObject(CurrentBrowser(), frame.main, url);
}

// Callers capture locals by reference and read results from them afterwards, which relies on the
// task having finished when this returns.
void OnUi(const std::function<void()>& task) { State().ui.RunAndWait(task); }

// On the UI thread: the navigation veto, the page through the guard and the scheme, the load end.
void LoadMainFrame(const std::string& url) {
    CefRefPtr<CefClient> client = CurrentClient();
    CefRefPtr<FakeBrowser> browser = CurrentBrowser();
    // A load posted earlier can run after the browser has closed; there is then nothing to load.
    if (!client || !browser) return;
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(url);
    CefRefPtr<CefRequestHandler> requests = client->GetRequestHandler();
    // Asked before mainUrl changes, so during the veto the frame still has the old address and the
    // request has the new one. A veto leaves the old address in place and reports no load end or
    // error.
    if (requests && requests->OnBeforeBrowse(browser, browser->GetMainFrame(), request, false, false)) return;
    {
        std::lock_guard lock(Fake().mutex);
        Fake().mainUrl = url;
    }
    // Made after the address was stored, so the handlers below see a frame with the new one.
    CefRefPtr<CefFrame> frame = browser->GetMainFrame();
    ResourceReply reply = LoadResource(client, browser, frame, "GET", url, true);
    CefRefPtr<CefLoadHandler> loads = client->GetLoadHandler();
    if (!loads) return;
    // A cancelled reply is reported as aborted even if it was also not served. A served reply goes
    // on to OnLoadEnd whatever its status, so a served 404 is a load end with 404, not a load
    // error.
    if (reply.cancelled || !reply.served) {
        loads->OnLoadError(browser, frame, reply.cancelled ? ERR_ABORTED : ERR_NAME_NOT_RESOLVED,
                           reply.cancelled ? "net::ERR_BLOCKED_BY_CLIENT" : "net::ERR_NAME_NOT_RESOLVED", url);
        return;
    }
    loads->OnLoadEnd(browser, frame, reply.status);
}

// Every call is recorded, but only a main frame goes on to change anything.
void FakeFrameObject::LoadURL(const CefString& url) {
    HostCall("LoadURL " + url.ToString());
    bool autoLoad;
    {
        std::lock_guard lock(Fake().mutex);
        autoLoad = Fake().autoLoad;
    }
    if (!main_) return;
    std::string target = url.ToString();
    if (autoLoad) {
        // Posted, so LoadURL returns before the load starts. The task holds its own copy of the
        // address and does not need this frame object to live on.
        State().ui.Post([target] { LoadMainFrame(target); });
        return;
    }
    // Without automatic loading the address changes at once, with no veto and no load handlers.
    std::lock_guard lock(Fake().mutex);
    Fake().mainUrl = target;
}

// Posted to the UI thread by CloseBrowser. If two closes were posted, the second finds no browser
// and returns, so OnBeforeClose runs once per browser.
void ClosedOnUi() {
    CefRefPtr<CefClient> client = CurrentClient();
    CefRefPtr<FakeBrowser> browser;
    {
        std::lock_guard lock(Fake().mutex);
        // The field is emptied before the handler runs, so HasBrowser is already false during
        // OnBeforeClose; the local reference keeps the object alive until the handler returns.
        browser = std::move(Fake().browser);
        Fake().browser = nullptr;
    }
    Fake().changed.notify_all();
    if (!client || !browser) return;
    CheckOn(TID_UI, "OnBeforeClose");
    if (CefRefPtr<CefLifeSpanHandler> life = client->GetLifeSpanHandler()) life->OnBeforeClose(browser);
}

// The close is posted, so OnBeforeClose does not run inside this call, even when it is made on the
// UI thread. The force flag is recorded but changes nothing else.
void FakeBrowser::CloseBrowser(bool force) {
    HostCall("CloseBrowser " + Flag(force));
    bool ignore;
    {
        std::lock_guard lock(Fake().mutex);
        ignore = Fake().ignoreClose;
    }
    if (!ignore) State().ui.Post(ClosedOnUi);
}

class FakeBackend : public Backend {
public:
    bool CreateBrowser(const CefWindowInfo& info, CefRefPtr<CefClient> client, const std::string& url,
                       const CefBrowserSettings& settings) override {
        bool autoLoad;
        {
            std::lock_guard lock(Fake().mutex);
            // Stored before the refusal below, so a test can also inspect the settings of a
            // creation that was refused.
            Fake().windowInfo = info;
            Fake().browserSettings = settings;
            if (!Fake().createAccepted) return false;
            Fake().client = client;
            autoLoad = Fake().autoLoad;
            // With automatic loading the address is left to LoadMainFrame, which stores it only if
            // the client does not veto it.
            if (!autoLoad) Fake().mainUrl = url;
        }
        // Captures copies, because the task can run after CreateBrowser has returned and its
        // arguments are gone.
        State().ui.Post([url, autoLoad] {
            CefRefPtr<FakeBrowser> browser = new FakeBrowser();
            {
                std::lock_guard lock(Fake().mutex);
                // Stored before OnAfterCreated, so code that the handler triggers already finds
                // the browser.
                Fake().browser = browser;
            }
            CefRefPtr<CefClient> client = CurrentClient();
            CheckOn(TID_UI, "OnAfterCreated");
            if (CefRefPtr<CefLifeSpanHandler> life = client->GetLifeSpanHandler()) life->OnAfterCreated(browser);
            {
                std::lock_guard lock(Fake().mutex);
                // Set only after the handler has returned, so a successful WaitForBrowser means
                // that the client has finished OnAfterCreated. The first load may still be running
                // then, as it starts after the notification.
                Fake().created = true;
            }
            Fake().changed.notify_all();
            if (autoLoad) LoadMainFrame(url);
        });
        return true;
    }

    // Drops the references without calling OnBeforeClose; a client that needs that call must have
    // its browser closed first.
    void Shutdown() override {
        std::lock_guard lock(Fake().mutex);
        Fake().browser = nullptr;
        Fake().client = nullptr;
    }
    // The bridge's message from the main frame, as the page's transport makes it.
    bool SendFromPage(const std::string& name, const std::string& payload) override;
};

// Adds no fields of its own: everything lives in Fake() and State(), so the two static instances
// below act on the same browser. Its scripted events run client handlers through OnUi and wait for
// them, except Fetch.
class Control : public FakeBrowserControl {
public:
    // Restores the switches and empties the records, but leaves the client, the browser and the
    // main address. Clearing created makes WaitForBrowser wait for a new creation, even if an old
    // browser is still there.
    void Reset() override {
        ClearRecord();
        SetApiHash(CEF_API_HASH_PLATFORM);
        std::lock_guard lock(Fake().mutex);
        Fake().createAccepted = true;
        Fake().autoLoad = true;
        Fake().ignoreClose = false;
        Fake().hostCalls.clear();
        Fake().created = false;
    }
    // The qualified name is needed; without it the member would call itself.
    void SetApiHash(const std::string& hash) override { BrowserRuntime::SetApiHash(hash); }
    void SetCreateBrowserResult(bool accepted) override { Set(&FakeState::createAccepted, accepted); }
    void SetAutoLoad(bool load) override { Set(&FakeState::autoLoad, load); }
    void SetIgnoreClose(bool ignore) override { Set(&FakeState::ignoreClose, ignore); }

    std::vector<std::string> Record() override { return RecordedLines(); }
    CefSettings Settings() override {
        // The settings belong to the runtime's state, so its mutex is taken here, not the fake's.
        std::lock_guard lock(State().mutex);
        return State().settings;
    }
    CefWindowInfo WindowInfo() override {
        std::lock_guard lock(Fake().mutex);
        return Fake().windowInfo;
    }
    CefBrowserSettings BrowserSettings() override {
        std::lock_guard lock(Fake().mutex);
        return Fake().browserSettings;
    }

    // False after 10 seconds. Both conditions are needed: browser is set before OnAfterCreated has
    // returned, and created stays true after a close.
    bool WaitForBrowser() override {
        std::unique_lock lock(Fake().mutex);
        return Fake().changed.wait_for(lock, std::chrono::seconds(10),
                                       [] { return Fake().created && bool(Fake().browser); });
    }
    bool HasBrowser() override { return bool(CurrentBrowser()); }
    std::vector<std::string> HostCalls() override {
        State().ui.RunAndWait([] {});  // what was posted before has run
        // Locked only after the wait: queued tasks take this mutex themselves, and waiting for
        // them while holding it would deadlock.
        std::lock_guard lock(Fake().mutex);
        return Fake().hostCalls;
    }
    void ClearHostCalls() override {
        State().ui.RunAndWait([] {});  // what was posted before has run
        std::lock_guard lock(Fake().mutex);
        Fake().hostCalls.clear();
    }

    // Without a client or a render handler the default rectangle comes back unchanged.
    CefRect ViewRect() override {
        CefRect rect;
        WithRender([&](CefRefPtr<CefRenderHandler> render, CefRefPtr<CefBrowser> browser) {
            render->GetViewRect(browser, rect);
        });
        return rect;
    }
    // The sizes are not checked here. CEF's paint buffers have 4 bytes per pixel, so a 2 by 2
    // image needs 16 bytes in the buffer.
    void Paint(cef_paint_element_type_t type, const RectList& dirty, const std::vector<uint8_t>& buffer, int width,
               int height) override {
        WithRender([&](CefRefPtr<CefRenderHandler> render, CefRefPtr<CefBrowser> browser) {
            render->OnPaint(browser, type, dirty, buffer.data(), width, height);
        });
    }
    // Only reports to the handler: no page is fetched and the main address stays as it was.
    void LoadEnd(FakeFrame frame, int status) override {
        OnUi([&] {
            CefRefPtr<CefClient> client = CurrentClient();
            CefRefPtr<CefLoadHandler> loads = client ? client->GetLoadHandler() : nullptr;
            if (loads) loads->OnLoadEnd(CurrentBrowser(), MakeFrame(frame), status);
        });
    }
    void LoadError(FakeFrame frame, int code, const std::string& text, const std::string& url) override {
        OnUi([&] {
            CefRefPtr<CefClient> client = CurrentClient();
            CefRefPtr<CefLoadHandler> loads = client ? client->GetLoadHandler() : nullptr;
            if (loads) loads->OnLoadError(CurrentBrowser(), MakeFrame(frame), static_cast<cef_errorcode_t>(code), text, url);
        });
    }
    // False can mean that the handler declined the message or that there is no client or display
    // handler.
    bool Console(cef_log_severity_t level, const std::string& message, const std::string& source, int line) override {
        bool handled = false;
        OnUi([&] {
            CefRefPtr<CefClient> client = CurrentClient();
            CefRefPtr<CefDisplayHandler> display = client ? client->GetDisplayHandler() : nullptr;
            if (display) handled = display->OnConsoleMessage(CurrentBrowser(), level, message, source, line);
        });
        return handled;
    }
    bool Popup(const std::string& url) override {
        bool cancelled = false;
        OnUi([&] {
            CefRefPtr<CefClient> client = CurrentClient();
            CefRefPtr<CefLifeSpanHandler> life = client ? client->GetLifeSpanHandler() : nullptr;
            if (life) cancelled = life->OnBeforePopup(CurrentBrowser(), MakeFrame({}), 1, url, "", true);
        });
        return cancelled;
    }
    // Asks for the veto alone. Nothing is loaded when the client allows the navigation, unlike in
    // LoadMainFrame.
    bool Navigate(FakeFrame frame, const std::string& url) override {
        bool cancelled = false;
        OnUi([&] {
            CefRefPtr<CefClient> client = CurrentClient();
            CefRefPtr<CefRequestHandler> requests = client ? client->GetRequestHandler() : nullptr;
            CefRefPtr<CefRequest> request = CefRequest::Create();
            request->SetURL(url);
            if (requests) cancelled = requests->OnBeforeBrowse(CurrentBrowser(), MakeFrame(frame), request, true, false);
        });
        return cancelled;
    }
    bool ProcessMessage(std::optional<FakeFrame> frame, CefRefPtr<CefProcessMessage> message) override {
        bool handled = false;
        OnUi([&] {
            CefRefPtr<CefClient> client = CurrentClient();
            if (!client) return;
            CheckOn(TID_UI, "OnProcessMessageReceived");
            // An absent frame is passed as null, which lets a test cover a message that arrives
            // without one.
            handled = client->OnProcessMessageReceived(CurrentBrowser(), frame ? MakeFrame(*frame) : nullptr,
                                                       PID_RENDERER, message);
        });
        return handled;
    }
    // Runs on the calling thread, not through OnUi, and leaves the main address and the load
    // handlers alone.
    ResourceReply Fetch(const std::string& method, const std::string& url) override {
        CefRefPtr<FakeBrowser> browser = CurrentBrowser();
        return LoadResource(CurrentClient(), browser, MakeFrame({}), method, url, false);
    }

private:
    // Takes a pointer to the member, so one locked assignment serves all the switches.
    template <class T>
    void Set(T FakeState::*field, T value) {
        std::lock_guard lock(Fake().mutex);
        Fake().*field = value;
    }
    // The call is skipped when there is no client or render handler, so results the caller
    // captured keep their initial values.
    void WithRender(const std::function<void(CefRefPtr<CefRenderHandler>, CefRefPtr<CefBrowser>)>& call) {
        OnUi([&] {
            CefRefPtr<CefClient> client = CurrentClient();
            CefRefPtr<CefRenderHandler> render = client ? client->GetRenderHandler() : nullptr;
            CheckOn(TID_UI, "render handler");
            if (render) call(render, CurrentBrowser());
        });
    }
};

}  // namespace

// Defined after Control because it goes through ProcessMessage, and so through the client's
// handler on the UI thread. The name is argument 0 and the payload argument 1; the receiver has to
// read them in that order.
bool FakeBackend::SendFromPage(const std::string& name, const std::string& payload) {
    static Control control;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("vtl_send");
    message->GetArgumentList()->SetString(0, name);
    message->GetArgumentList()->SetString(1, payload);
    return control.ProcessMessage(FakeFrame{}, message);
}

// Backends made here share the one state behind Fake(), so a second one does not give a separate
// browser.
std::unique_ptr<Backend> MakeFakeBackend() { return std::make_unique<FakeBackend>(); }

}  // namespace BrowserRuntime

// C linkage and default visibility keep the symbol unmangled and exported, so it can be looked up
// by name in the built library. The object is static, so the caller must not delete it.
extern "C" __attribute__((visibility("default"))) BrowserRuntime::FakeBrowserControl* vantorel_fake_browser_control() {
    static BrowserRuntime::Control control;
    return &control;
}
