// The Chromium backend: one page of Debian's headless chromium, driven over its DevTools pipe.
// Chromium has no custom schemes, so the pages run on a stand-in https origin that this backend
// maps both ways: the plug-in only ever sees vantorel://ui/ addresses. Every request is paused
// and answered through the plug-in's request guard and scheme factory; navigations and popups
// meet the plug-in's vetoes; the page-side bridge script is injected into every document and
// sends through a Runtime binding that carries its frame; paints come from the screencast. As the
// runtime does, the calls of any thread (script runs, input, navigation) only queue their commands:
// the backend's writer thread writes them into the pipe in order, so that a page that reads slowly
// never holds up the game.
#include <png.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/browser/runtime/devtools_pipe.h"
#include "platform/browser/runtime/dom_code.h"
#include "platform/browser/runtime/resource_load.h"
#include "platform/browser/runtime/runtime.h"
#include "platform/browser/runtime/task_thread.h"
#include "platform/win/paths.h"
#include "platform/win/text.h"

namespace BrowserRuntime {
namespace {

using nlohmann::json;

// CreateBrowser hands this fixed path to the pipe's Start; when that fails, the pipe is dropped
// again and the caller gets false.
constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kUiPrefix = "vantorel://ui/";
constexpr const char* kStandInPrefix = "https://ui.vantorel.invalid/";
// The name has to agree in three places: Runtime.addBinding in Open, the call built in
// BridgeScript and the check in OnBindingCalled. It also becomes the name of the process message
// the plug-in receives.
constexpr const char* kBinding = "vtl_send";
// Chromium answers its first commands once it is up, which takes many seconds when several
// start at once on a busy machine; commands sent before are answered then.
constexpr auto kStartLimit = std::chrono::seconds(120);
// Keys typed while a page loads that are held for it; more are dropped.
constexpr size_t kMaxHeldKeys = 256;

}  // namespace

// page_bridge.js, built in (page_bridge_text.cpp).
extern const char* const kPageBridgeScript;

namespace {

std::string ToPage(const std::string& url) {
    // rfind with start position 0 tests for a prefix without searching further. Addresses outside
    // the scheme pass through untouched, so about:blank stays as it is.
    if (url.rfind(kUiPrefix, 0) == 0) return kStandInPrefix + url.substr(std::strlen(kUiPrefix));
    return url;
}

std::string FromPage(const std::string& url) {
    // The reverse of ToPage, applied to addresses in Chromium's events before handlers see them.
    // Foreign addresses come back as they are.
    if (url.rfind(kStandInPrefix, 0) == 0) return kUiPrefix + url.substr(std::strlen(kStandInPrefix));
    return url;
}

std::string Base64Encode(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters go out for each started group of three bytes: 2 bytes give (2 + 2) / 3 * 4 =
    // 4, and 4 bytes give 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t matters: a plain char above 0x7F can be negative, and its sign bits
        // would spill over the other bytes. For "Ma" the chunk is 0x4D6100, whose six-bit groups
        // 19, 22 and 4 give T, W and E.
        uint32_t chunk = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        // A byte missing from the last group turns its character into padding, so "Ma" ends as
        // "TWE=".
        out += i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
    }
    return out;
}

std::string Base64Decode(const std::string& text) {
    std::string out;
    // Holds the bits not yet written out in its low end. Older bits are shifted off the top, which
    // is harmless because they were already emitted and at most 12 bits are pending.
    uint32_t chunk = 0;
    int bits = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else continue;
        chunk = (chunk << 6) | static_cast<uint32_t>(value);
        bits += 6;
        // Traced for "TWE=": T and W give 12 bits, of which the top 8 are 77, "M", and 4 remain. E
        // makes 10 bits, giving 97, "a", and the 2 left over are dropped. Padding and other
        // characters outside the alphabet were skipped above, so they add no bits.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((chunk >> bits) & 0xFF);
        }
    }
    return out;
}

// A PNG screencast frame as the runtime paints: BGRA with premultiplied alpha, top to bottom.
// Chromium writes its screencast PNGs from the compositor's premultiplied picture as they are
// (a half-transparent red comes as 128, 0, 0, 128), unlike its screenshots: the bytes are kept.
bool DecodeFrame(const std::string& png, std::vector<uint8_t>& pixels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
    // The format has to be set before PNG_IMAGE_SIZE, which computes the buffer from it: four
    // bytes a pixel here, so a 2 by 3 picture takes 24 bytes.
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng pack the rows without gaps, top row first, which matches the
    // size computed above. BGRA has no colour map, hence the last null.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

// The DOM key name of a Windows virtual key code, for the Input domain.
std::string KeyName(int code) {
    switch (code) {
    case 0x08: return "Backspace";
    case 0x09: return "Tab";
    case 0x0D: return "Enter";
    case 0x10: return "Shift";
    case 0x11: return "Control";
    case 0x12: return "Alt";
    case 0x1B: return "Escape";
    case 0x20: return " ";
    case 0x21: return "PageUp";
    case 0x22: return "PageDown";
    case 0x23: return "End";
    case 0x24: return "Home";
    case 0x25: return "ArrowLeft";
    case 0x26: return "ArrowUp";
    case 0x27: return "ArrowRight";
    case 0x28: return "ArrowDown";
    case 0x2E: return "Delete";
    default: break;
    }
    // F1 is 0x70, and 0x70 - 0x6F = 1; 0x7B gives F12.
    if (code >= 0x70 && code <= 0x7B) return "F" + std::to_string(code - 0x6F);
    // Virtual key codes of digits and letters equal their ASCII codes. Letters come out in upper
    // case whatever the modifiers, as the function is given nothing but the code; the typed text
    // travels separately in the char event.
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, static_cast<char>(code));
    return "Unidentified";
}

// The runtime's event flags as the Input domain's modifiers (Alt 1, Ctrl 2, Meta 4, Shift 8).
int Modifiers(uint32_t flags) {
    // The bits add up, so Ctrl with Shift gives 2 | 8 = 10. Other flags, such as pressed mouse
    // buttons, are left out.
    return ((flags & EVENTFLAG_ALT_DOWN) ? 1 : 0) | ((flags & EVENTFLAG_CONTROL_DOWN) ? 2 : 0) |
           ((flags & EVENTFLAG_COMMAND_DOWN) ? 4 : 0) | ((flags & EVENTFLAG_SHIFT_DOWN) ? 8 : 0);
}

class ChromiumBrowser;

// A snapshot handle: the main flag and address are copied in when it is made and do not follow
// later navigations. The browser keeps FrameRecords rather than these objects, so the counted
// reference back to it forms no cycle.
class ChromiumFrame : public CefFrame {
public:
    ChromiumFrame(CefRefPtr<ChromiumBrowser> browser, bool main, std::string url, std::string id)
        : browser_(browser), main_(main), url_(std::move(url)), id_(std::move(id)) {}
    bool IsValid() override { return true; }
    bool IsMain() override { return main_; }
    CefString GetURL() override { return url_; }
    void ExecuteJavaScript(const CefString& code, const CefString&, int) override;
    void LoadURL(const CefString& url) override;
    CefRefPtr<CefBrowser> GetBrowser() override;
    void SendProcessMessage(cef_process_id_t, CefRefPtr<CefProcessMessage>) override {}

private:
    CefRefPtr<ChromiumBrowser> browser_;
    bool main_;
    std::string url_;
    std::string id_;
    IMPLEMENT_REFCOUNTING(ChromiumFrame);
};

// What the last Page.frameNavigated told of a frame. The address is already mapped back to the
// plug-in's form.
struct FrameRecord {
    bool main = false;
    std::string url;
};

// Browser and host in one object. Pipe events come in through OnEvent, handler calls are handed to
// the UI thread, request answers to the IO thread, and commands to the writer. Those threads share
// the ids, frames, contexts and loading state, which mutex_ guards; it is not recursive, so a
// method that holds it must not call Session, Target, MainFrame or FrameOf.
class ChromiumBrowser : public CefBrowser, public CefBrowserHost {
public:
    ChromiumBrowser(DevToolsPipe& pipe, TaskThread& writer, CefRefPtr<CefClient> client)
        : pipe_(pipe), writer_(writer), client_(client) {}

    // The DevTools session of the page; empty until attached.
    void Attach(std::string targetId, std::string sessionId) {
        // Both ids change under one lock, so no reader of either sees a half-made switch to a new
        // target.
        std::lock_guard lock(mutex_);
        targetId_ = std::move(targetId);
        sessionId_ = std::move(sessionId);
    }
    std::string Session() {
        std::lock_guard lock(mutex_);
        return sessionId_;
    }
    std::string Target() {
        std::lock_guard lock(mutex_);
        return targetId_;
    }
    // Queued for the writer: the caller never waits for the pipe.
    void Command(const char* method, json params) {
        // The counted reference keeps the browser alive until the queued task has run. The method
        // name is captured as a bare pointer, so callers must pass a string literal or something
        // else that outlives the task.
        CefRefPtr<ChromiumBrowser> self(this);
        writer_.Post([self, method, params = std::move(params)]() mutable {
            // The session is read when the command is written, not when it is queued. This also
            // lets callers holding mutex_ use Command, because the lock is taken later on the
            // writer's thread.
            self->pipe_.Send(method, std::move(params), self->Session());
        });
    }
    // A script for the page, as a command: the writer builds it, off the caller's thread.
    void Evaluate(std::string expression) {
        CefRefPtr<ChromiumBrowser> self(this);
        writer_.Post([self, expression = std::move(expression)] {
            // Nobody takes the answer, so the script's result or exception is not looked at here.
            self->pipe_.Send("Runtime.evaluate", {{"expression", expression}}, self->Session());
        });
    }

    void OnEvent(const std::string& method, const json& params);
    // The answer comes once the document was answered, which this backend's threads do: it is
    // taken by the pipe's reader, never waited for.
    void Navigate(const std::string& url) {
        // Marked before the command is queued, so that a key sent right after LoadURL is already
        // held while the navigation waits for the writer.
        uint64_t load = MarkLoading();
        Record("chromium: navigate " + url);
        CefRefPtr<ChromiumBrowser> self(this);
        writer_.Post([self, url, load] {
            self->pipe_.Request("Page.navigate", {{"url", ToPage(url)}}, self->Session(),
                                [self, url, load](const json& answer) { self->OnNavigateAnswer(url, load, answer); });
        });
    }
    void OnNavigateAnswer(const std::string& url, uint64_t load, const json& answer) {
        const json result = answer.value("result", json::object());
        // Success ends here: the held keys are then released by Page.frameStoppedLoading. A
        // failure shows up either as errorText inside the result or as a protocol error beside it.
        if (!result.contains("errorText") && !answer.contains("error")) return;
        // A navigation that failed before it started loading is never told to have stopped.
        ReleaseHeldKeysAfterScripts(load);
        // A protocol error carries no errorText; it releases the keys but is not told to the load
        // handler.
        if (!result.contains("errorText")) return;
        std::string error = result["errorText"].get<std::string>();
        // A veto in OnRequestPaused fails the document with "Aborted", which returns as this
        // error. The plug-in asked for it, so it is not reported as a load error, whereas a
        // document blocked by the guard is.
        if (error == "net::ERR_ABORTED") return;
        CefRefPtr<ChromiumBrowser> self(this);
        State().ui.Post([self, error, url] {
            if (CefRefPtr<CefLoadHandler> loads = self->client_->GetLoadHandler()) {
                loads->OnLoadError(self, self->MainFrame(), ERR_FAILED, error, url);
            }
        });
    }
    CefRefPtr<CefFrame> MainFrame() {
        std::lock_guard lock(mutex_);
        // A fresh object on every call, so two results must not be compared by pointer. Its
        // address is empty until the first Page.frameNavigated of the main frame.
        return new ChromiumFrame(this, true, mainUrl_, mainFrameId_);
    }
    CefRefPtr<CefClient> Client() { return client_; }
    std::string MainFrameId() {
        std::lock_guard lock(mutex_);
        return mainFrameId_;
    }

    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    CefRefPtr<CefFrame> GetMainFrame() override { return MainFrame(); }
    int GetIdentifier() override { return 1; }
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }
    void CloseBrowser(bool) override {
        CefRefPtr<ChromiumBrowser> self(this);
        // Sent without a session, as it addresses the browser and not the page. The close is
        // complete when Target.targetDestroyed reaches Dispatch, which then calls OnBeforeClose.
        // Queued commands ahead of it are written first.
        writer_.Post([self] { self->pipe_.Send("Target.closeTarget", {{"targetId", self->Target()}}); });
    }
    void SetFocus(bool focus) override { Command("Emulation.setFocusEmulationEnabled", {{"enabled", focus}}); }
    void WasHidden(bool hidden) override {
        // Hiding stops the pictures and sends nothing else; showing the page again starts a new
        // screencast.
        if (hidden) {
            Command("Page.stopScreencast", json::object());
            return;
        }
        StartScreencast();
    }
    void WasResized() override {
        // The new metrics are queued before the screencast is started again, so the writer sends
        // them in that order.
        ApplySize();
        StartScreencast();
    }
    void Invalidate(cef_paint_element_type_t) override {}
    void ShowDevTools(const CefWindowInfo&, CefRefPtr<CefClient>, const CefBrowserSettings&, const CefPoint&) override {}
    void SendKeyEvent(const CefKeyEvent& event) override {
        // The order follows the values of cef_key_event_type_t, raw key down first and char last;
        // the mask below keeps the index inside the table.
        static const char* kTypes[] = {"rawKeyDown", "keyDown", "keyUp", "char"};
        json params{{"type", kTypes[event.type & 3]}, {"modifiers", Modifiers(event.modifiers)},
                    {"windowsVirtualKeyCode", event.windows_key_code},
                    {"nativeVirtualKeyCode", event.native_key_code}, {"isSystemKey", event.is_system_key != 0}};
        if (event.type == KEYEVENT_CHAR) {
            // For a char event windows_key_code holds a UTF-16 unit and not a virtual key: 0x61
            // becomes the text "a". Such an event gets "text", the others get "key".
            std::u16string unit(1, static_cast<char16_t>(event.windows_key_code));
            params["text"] = Win::Narrow(unit);
        } else {
            params["key"] = KeyName(event.windows_key_code);
        }
        if (std::string code = DomCode(event.native_key_code); !code.empty()) params["code"] = code;
        // The lock covers both the test and the queueing. Otherwise ReleaseHeldKeys could run in
        // between, and a new key could overtake held ones or be left behind in the list. Once the
        // list is full the newest keys are dropped, so the start of what was typed survives.
        std::lock_guard lock(mutex_);
        if (!loading_) return Command("Input.dispatchKeyEvent", std::move(params));
        if (heldKeys_.size() < kMaxHeldKeys) heldKeys_.push_back(std::move(params));
    }
    void SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t button, bool up, int count) override {
        // The order follows cef_mouse_button_type_t: left, middle, right. Mouse events are not
        // held during a load, unlike keys.
        static const char* kButtons[] = {"left", "middle", "right"};
        Command("Input.dispatchMouseEvent", {{"type", up ? "mouseReleased" : "mousePressed"}, {"x", event.x},
                                             {"y", event.y}, {"modifiers", Modifiers(event.modifiers)},
                                             {"button", kButtons[button % 3]}, {"clickCount", count}});
    }
    void SendMouseMoveEvent(const CefMouseEvent& event, bool) override {
        Command("Input.dispatchMouseEvent",
                {{"type", "mouseMoved"}, {"x", event.x}, {"y", event.y}, {"modifiers", Modifiers(event.modifiers)}});
    }
    void SendMouseWheelEvent(const CefMouseEvent& event, int dx, int dy) override {
        // The signs are turned round because the runtime counts a wheel turned up as positive,
        // while the Input domain's positive deltaY scrolls down: dy = 120 is sent as -120.
        Command("Input.dispatchMouseEvent", {{"type", "mouseWheel"}, {"x", event.x}, {"y", event.y},
                                             {"modifiers", Modifiers(event.modifiers)}, {"deltaX", -dx}, {"deltaY", -dy}});
    }
    void ImeSetComposition(const CefString& text, const std::vector<CefCompositionUnderline>&, const CefRange&,
                           const CefRange& selection) override {
        // The underlines and the replacement range are not passed on; the selection offsets count
        // within the composed text.
        Command("Input.imeSetComposition", {{"text", text.ToString()},
                                            {"selectionStart", selection.from},
                                            {"selectionEnd", selection.to}});
    }
    void ImeCommitText(const CefString& text, const CefRange&, int) override {
        Command("Input.insertText", {{"text", text.ToString()}});
    }
    void ImeCancelComposition() override {
        // An empty composition replaces the text being composed, so nothing of it stays in the
        // field.
        Command("Input.imeSetComposition", {{"text", ""}, {"selectionStart", 0}, {"selectionEnd", 0}});
    }

    void ApplySize() {
        // This size stands when the client has no render handler.
        CefRect rect{0, 0, 1280, 720};
        if (CefRefPtr<CefRenderHandler> render = client_->GetRenderHandler()) {
            // The wait is needed because the task writes into a local through a reference, and
            // because the command below needs the finished rectangle. With the scale factor of 1,
            // one unit of the view is one pixel of the paint.
            State().ui.RunAndWait([&] { render->GetViewRect(this, rect); });
        }
        Command("Emulation.setDeviceMetricsOverride",
                {{"width", rect.width}, {"height", rect.height}, {"deviceScaleFactor", 1}, {"mobile", false}});
    }
    void StartScreencast() {
        // PNG keeps the alpha channel, which JPEG would lose, and DecodeFrame reads nothing else.
        Command("Page.startScreencast", {{"format", "png"}, {"everyNthFrame", 1}});
    }

private:
    uint64_t MarkLoading() {
        std::lock_guard lock(mutex_);
        loading_ = true;
        // The number ties a later release to the load it belongs to. If Navigate takes 1 and the
        // following Page.frameStartedLoading takes 2, the stop event reads 2 and releases, while a
        // late failure answer that carries 1 changes nothing.
        return ++load_;
    }
    uint64_t CurrentLoad() {
        std::lock_guard lock(mutex_);
        return load_;
    }
    // The load ended. Its handlers run first on the UI thread and may run scripts; Chromium
    // delivers keys on a path of their own, so the held keys are sent only once a script queued
    // after those has answered. A newer load keeps them held.
    void ReleaseHeldKeysAfterScripts(uint64_t load) {
        // Three hops keep the order. The UI task runs behind handlers already posted there, its
        // writer task lands behind the scripts they queued, and the answer to the harmless
        // expression "0" comes after those scripts. Keys arriving meanwhile still see loading_ set
        // and join the list.
        CefRefPtr<ChromiumBrowser> self(this);
        State().ui.Post([self, load] {
            self->writer_.Post([self, load] {
                self->pipe_.Request("Runtime.evaluate", {{"expression", "0"}}, self->Session(),
                                    [self, load](const json&) { self->ReleaseHeldKeys(load); });
            });
        });
    }
    void ReleaseHeldKeys(uint64_t load) {
        std::lock_guard lock(mutex_);
        // With load 4 ending while load 5 has begun, load_ is 5 and the keys stay for the release
        // of load 5.
        if (load != load_) return;
        loading_ = false;
        // Done under the lock, so a key from another thread cannot slip in among the held ones.
        // Command merely queues, which is why it may be called here.
        for (json& params : heldKeys_) Command("Input.dispatchKeyEvent", std::move(params));
        heldKeys_.clear();
    }
    void OnRequestPaused(const json& params);
    void OnBindingCalled(const json& params);
    void OnConsole(const json& params);
    void OnScreencastFrame(const json& params);
    void OnFrameNavigated(const json& params);
    CefRefPtr<CefFrame> FrameOf(const std::string& frameId);

    // Owned by the backend, like the writer; the browser must not use either once the backend is
    // gone.
    DevToolsPipe& pipe_;
    TaskThread& writer_;
    CefRefPtr<CefClient> client_;
    std::mutex mutex_;
    std::string targetId_;
    std::string sessionId_;
    // Empty until the main frame's first Page.frameNavigated; until then targetId_ stands for it
    // in the comparisons.
    std::string mainFrameId_;
    std::string mainUrl_;
    // Status of the last answer to a main-frame document, set on the IO thread and handed to
    // OnLoadEnd on the UI thread.
    int mainStatus_ = 200;
    std::map<std::string, FrameRecord> frames_;
    std::map<int64_t, std::string> contexts_;  // execution context → frame
    // From a navigation until its main frame stops loading: Chromium takes an Escape that reaches
    // a loading page as its stop key and drops the navigation, while the runtime's windowless
    // browser hands every key to the page. Keys wait meanwhile, in order.
    bool loading_ = false;
    uint64_t load_ = 0;  // counts the loads begun, so that a stop of an older one is told apart
    std::vector<json> heldKeys_;
    IMPLEMENT_REFCOUNTING(ChromiumBrowser);
};

void ChromiumFrame::ExecuteJavaScript(const CefString& code, const CefString&, int) {
    browser_->Evaluate(code.ToString());
}

void ChromiumFrame::LoadURL(const CefString& url) {
    if (main_) browser_->Navigate(url.ToString());
}

CefRefPtr<CefBrowser> ChromiumFrame::GetBrowser() { return browser_.get(); }

CefRefPtr<CefFrame> ChromiumBrowser::FrameOf(const std::string& frameId) {
    std::lock_guard lock(mutex_);
    auto found = frames_.find(frameId);
    // The main frame carries the target's id from its first request on.
    bool main = frameId == mainFrameId_ || frameId == targetId_;
    // A frame can send requests before its first Page.frameNavigated, so it may have no record
    // yet. The main frame then gets the last known main address, another frame an empty one.
    if (found == frames_.end()) return new ChromiumFrame(this, main, main ? mainUrl_ : "", frameId);
    return new ChromiumFrame(this, found->second.main, found->second.url, frameId);
}

void ChromiumBrowser::OnFrameNavigated(const json& params) {
    const json& frame = params["frame"];
    std::string id = frame.value("id", "");
    // A frame without a parent is the page itself; a subframe updates its own record and leaves
    // the main id and address alone.
    bool main = !frame.contains("parentId");
    std::string url = FromPage(frame.value("url", ""));
    std::lock_guard lock(mutex_);
    frames_[id] = {main, url};
    if (!main) return;
    mainFrameId_ = id;
    mainUrl_ = url;
}

// Every request of the page: a document meets the navigation veto first, then the guard and
// the scheme answer it on the IO thread.
void ChromiumBrowser::OnRequestPaused(const json& params) {
    // The values are copied out because the task below runs after this call has returned and the
    // event may be gone. Posting also frees the pipe's reader, which must go on delivering answers
    // while the handlers and the loading take their time.
    std::string requestId = params.value("requestId", "");
    std::string url = FromPage(params["request"].value("url", ""));
    std::string method = params["request"].value("method", "GET");
    std::string frameId = params.value("frameId", "");
    bool document = params.value("resourceType", "") == "Document";
    CefRefPtr<ChromiumBrowser> self(this);
    State().io.Post([self, requestId, url, method, frameId, document] {
        CefRefPtr<CefFrame> frame = self->FrameOf(frameId);
        if (document) {
            bool vetoed = false;
            // Waiting keeps the by-reference captures valid and settles the veto before anything
            // is loaded. The request made for it carries just the address.
            State().ui.RunAndWait([&] {
                CefRefPtr<CefRequest> request = CefRequest::Create();
                request->SetURL(url);
                if (CefRefPtr<CefRequestHandler> requests = self->client_->GetRequestHandler()) {
                    vetoed = requests->OnBeforeBrowse(self, frame, request, false, false);
                }
            });
            if (vetoed) {
                // A paused request hangs until it is answered, so every way out of this task sends
                // either Fetch.failRequest or Fetch.fulfillRequest.
                self->Command("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Aborted"}});
                return;
            }
        }
        ResourceReply reply = LoadResource(self->client_, self, frame, method, url, document);
        // A request that nothing serves fails here as an unknown host instead of going on to the
        // network. Cancellation is looked at first, so a refused request is reported as blocked
        // even if it was not served either.
        if (reply.cancelled || !reply.served) {
            self->Command("Fetch.failRequest",
                          {{"requestId", requestId}, {"errorReason", reply.cancelled ? "BlockedByClient" : "NameNotResolved"}});
            return;
        }
        json headers = json::array();
        for (const auto& [name, value] : reply.headers) headers.push_back({{"name", name}, {"value", value}});
        // For example, "text/html" with "utf-8" gives "text/html; charset=utf-8"; without a
        // charset the type stands alone.
        std::string type = reply.mimeType + (reply.charset.empty() ? "" : "; charset=" + reply.charset);
        headers.push_back({{"name", "Content-Type"}, {"value", type}});
        // Stored before the answer is queued, so that the load event it leads to finds this
        // status. Subframe documents must not overwrite it.
        if (document && frame->IsMain()) {
            std::lock_guard lock(self->mutex_);
            self->mainStatus_ = reply.status;
        }
        // The protocol takes the body as Base64, which lets images and other binary data travel
        // inside JSON.
        self->Command("Fetch.fulfillRequest", {{"requestId", requestId},
                                                {"responseCode", reply.status},
                                                {"responsePhrase", reply.statusText.empty() ? "OK" : reply.statusText},
                                                {"responseHeaders", headers},
                                                {"body", Base64Encode(reply.body)}});
    });
}

// The bridge's transport calls the binding with a JSON array [name, payload].
void ChromiumBrowser::OnBindingCalled(const json& params) {
    if (params.value("name", "") != kBinding) return;
    // Parsing without exceptions: bad JSON gives a discarded value, which is not an array, and the
    // message then goes out with no arguments.
    json message = json::parse(params.value("payload", ""), nullptr, false);
    int64_t context = params.value("executionContextId", int64_t{0});
    std::string frameId;
    {
        // The lock ends with this block because FrameOf takes it again below. A context not
        // recorded yields an empty id and so a null frame for the handler.
        std::lock_guard lock(mutex_);
        frameId = contexts_.count(context) ? contexts_[context] : "";
    }
    CefRefPtr<CefProcessMessage> processMessage = CefProcessMessage::Create(kBinding);
    if (message.is_array()) {
        for (size_t i = 0; i < message.size(); ++i) {
            // Positions are kept: ["ping", 5] becomes the string "ping" at 0 and null at 1.
            if (message[i].is_string()) processMessage->GetArgumentList()->SetString(i, message[i].get<std::string>());
            else processMessage->GetArgumentList()->SetNull(i);
        }
    }
    // Looked up now and not in the task, so the handler gets the address the frame had when the
    // page sent the message, even if it navigates before the UI thread gets there.
    CefRefPtr<CefFrame> frame = frameId.empty() ? nullptr : FrameOf(frameId);
    CefRefPtr<ChromiumBrowser> self(this);
    State().ui.Post([self, frame, processMessage] {
        CheckOn(TID_UI, "OnProcessMessageReceived");
        self->client_->OnProcessMessageReceived(self, frame, PID_RENDERER, processMessage);
    });
}

void ChromiumBrowser::OnConsole(const json& params) {
    std::string type = params.value("type", "log");
    std::string text;
    for (const json& argument : params.value("args", json::array())) {
        if (!text.empty()) text += " ";
        // Strings are joined without quotes, other plain values as JSON, and objects by their
        // description: logging "n", 3 and an empty object gives "n 3 Object".
        if (argument.contains("value") && argument["value"].is_string()) text += argument["value"].get<std::string>();
        else if (argument.contains("value")) text += argument["value"].dump();
        else text += argument.value("description", "");
    }
    std::string source;
    int line = 0;
    const json frames = params.contains("stackTrace") ? params["stackTrace"].value("callFrames", json::array()) : json::array();
    if (!frames.empty()) {
        source = FromPage(frames[0].value("url", ""));
        line = frames[0].value("lineNumber", 0) + 1;
    }
    cef_log_severity_t level = type == "error" ? LOGSEVERITY_ERROR : type == "warning" ? LOGSEVERITY_WARNING : LOGSEVERITY_INFO;
    CefRefPtr<ChromiumBrowser> self(this);
    State().ui.Post([self, level, text, source, line] {
        if (CefRefPtr<CefDisplayHandler> display = self->client_->GetDisplayHandler()) {
            display->OnConsoleMessage(self, level, text, source, line);
        }
    });
}

void ChromiumBrowser::OnScreencastFrame(const json& params) {
    // Acknowledged before decoding, so that even a frame that cannot be decoded is answered:
    // Chromium holds back further frames while acknowledgements are outstanding. This sessionId is
    // the screencast's number, not the DevTools session.
    Command("Page.screencastFrameAck", {{"sessionId", params.value("sessionId", 0)}});
    // Shared because the task may be copied and runs later. The buffer is freed with the task, so
    // a render handler that needs the pixels after OnPaint must copy them.
    auto pixels = std::make_shared<std::vector<uint8_t>>();
    int width = 0;
    int height = 0;
    if (!DecodeFrame(Base64Decode(params.value("data", "")), *pixels, width, height)) return;
    CefRefPtr<ChromiumBrowser> self(this);
    State().ui.Post([self, pixels, width, height] {
        if (CefRefPtr<CefRenderHandler> render = self->client_->GetRenderHandler()) {
            render->OnPaint(self, PET_VIEW, {{0, 0, width, height}}, pixels->data(), width, height);
        }
    });
}

// Takes the events of the page's own session from Dispatch. Nothing here may wait for a pipe
// answer or a handler, since the same reader brings the answers; the work is queued and only the
// shared maps are updated in place.
void ChromiumBrowser::OnEvent(const std::string& method, const json& params) {
    if (method == "Fetch.requestPaused") return OnRequestPaused(params);
    if (method == "Runtime.bindingCalled") return OnBindingCalled(params);
    if (method == "Runtime.consoleAPICalled") return OnConsole(params);
    if (method == "Page.screencastFrame") return OnScreencastFrame(params);
    if (method == "Page.frameNavigated") return OnFrameNavigated(params);
    if (method == "Page.frameStartedLoading" || method == "Page.frameStoppedLoading") {
        std::string frameId = params.value("frameId", "");
        // Loads of subframes do not hold keys. Both ids are compared because the main frame's id
        // is unknown before its first navigation is told.
        if (frameId != Target() && frameId != MainFrameId()) return;
        // A load the page started itself is guarded as well, from the moment it is told.
        if (method == "Page.frameStartedLoading") MarkLoading();
        else ReleaseHeldKeysAfterScripts(CurrentLoad());
        return;
    }
    if (method == "Runtime.executionContextCreated") {
        const json& context = params["context"];
        const json aux = context.value("auxData", json::object());
        // Isolated worlds are skipped; the page's own scripts, which call the binding, run in the
        // default context.
        if (!aux.value("isDefault", false)) return;
        std::lock_guard lock(mutex_);
        contexts_[context.value("id", int64_t{0})] = aux.value("frameId", "");
        return;
    }
    if (method == "Log.entryAdded") {
        const json& entry = params["entry"];
        // Entries below error level are dropped here; the page's own console calls arrive by
        // Runtime.consoleAPICalled instead.
        if (entry.value("level", "") != "error") return;
        std::string text = entry.value("text", "");
        std::string source = FromPage(entry.value("url", ""));
        int line = entry.value("lineNumber", 0) + 1;
        CefRefPtr<ChromiumBrowser> self(this);
        State().ui.Post([self, text, source, line] {
            if (CefRefPtr<CefDisplayHandler> display = self->client_->GetDisplayHandler()) {
                display->OnConsoleMessage(self, LOGSEVERITY_ERROR, text, source, line);
            }
        });
        return;
    }
    if (method == "Page.windowOpen") {
        std::string url = FromPage(params.value("url", ""));
        CefRefPtr<ChromiumBrowser> self(this);
        State().ui.Post([self, url] {
            if (CefRefPtr<CefLifeSpanHandler> life = self->client_->GetLifeSpanHandler()) {
                // The handler's result is not used: the new window is closed in OnTargetCreated
                // whatever it says.
                life->OnBeforePopup(self, self->MainFrame(), 1, url, "", true);
            }
        });
        return;
    }
    if (method == "Page.loadEventFired") {
        CefRefPtr<ChromiumBrowser> self(this);
        State().ui.Post([self] {
            int status;
            {
                std::lock_guard lock(self->mutex_);
                status = self->mainStatus_;
            }
            if (CefRefPtr<CefLoadHandler> loads = self->client_->GetLoadHandler()) {
                loads->OnLoadEnd(self, self->MainFrame(), status);
            }
        });
    }
}

// Owns the Chromium process through its pipe, the writer thread and the current browser.
// CreateBrowser starts the process when needed and leaves the slow setup to Open on the IO thread;
// Dispatch routes the events that come back; Shutdown takes things down in the reverse order.
class ChromiumBackend : public Backend {
public:
    bool CreateBrowser(const CefWindowInfo&, CefRefPtr<CefClient> client, const std::string& url,
                       const CefBrowserSettings&) override {
        // The process is started once and kept for later calls. A failed start resets the pointer,
        // so the next call tries again.
        if (!pipe_) {
            pipe_ = std::make_unique<DevToolsPipe>();
            if (!pipe_->Start(kChromium, Arguments(), [this](const std::string& method, const json& params,
                                                              const std::string& session) { Dispatch(method, params, session); })) {
                Record("chromium did not start");
                pipe_.reset();
                return false;
            }
            writer_.Start();
        }
        CefRefPtr<ChromiumBrowser> browser = new ChromiumBrowser(*pipe_, writer_, client);
        {
            // Set before Open is queued, so that Dispatch already has a browser when the first
            // events of the new page arrive.
            std::lock_guard lock(mutex_);
            browser_ = browser;
        }
        State().io.Post([this, browser, url] { Open(browser, url); });
        // True means that the process runs and the page was asked for. A failure inside Open is
        // just recorded, and OnAfterCreated is then not called.
        return true;
    }

    void Shutdown() override {
        if (!pipe_) return;
        // The writer must stop before the pipe, because its tasks write into it.
        writer_.Stop();  // writes what was queued, the close of the page among it
        pipe_->Call("Browser.close", json::object());
        pipe_->Stop();
        {
            std::lock_guard lock(mutex_);
            browser_ = nullptr;
        }
        std::error_code error;
        // Runs after the browser was told to close and the pipe has stopped. A profile under the
        // configured cache path is kept, and errors of the removal are ignored.
        if (temporaryProfile_) std::filesystem::remove_all(profile_, error);
    }

    // The page's own bridge sends it, from the page's script.
    bool SendFromPage(const std::string& name, const std::string& payload) override {
        CefRefPtr<ChromiumBrowser> browser;
        {
            // The reference is copied under the lock and used outside it, so the browser stays
            // alive even if Shutdown clears the field meanwhile.
            std::lock_guard lock(mutex_);
            browser = browser_;
        }
        if (!browser) return false;
        // A JSON string is also a valid script literal: quotes, backslashes and line breaks come
        // out escaped, so the text cannot end the literal early. Invalid UTF-8 is replaced, where
        // the default handling would throw.
        auto literal = [](const std::string& text) { return json(text).dump(-1, ' ', false, json::error_handler_t::replace); };
        browser->Evaluate("window.vantorel.send(" + literal(name) + ", " + literal(payload) + ")");
        return true;
    }

private:
    std::vector<std::string> Arguments() {
        std::vector<std::string> arguments{"--headless=new", "--remote-debugging-pipe", "--no-sandbox",
                                           "--no-first-run", "--disable-component-update", "--disable-sync",
                                           "--hide-scrollbars", "--mute-audio"};
        {
            std::lock_guard lock(State().mutex);
            for (const auto& [name, value] : State().switches) {
                // A switch with an empty value becomes a bare flag: "lang" with "en" gives
                // "--lang=en", and without a value "--lang".
                arguments.push_back("--" + name + (value.empty() ? "" : "=" + value));
            }
            std::optional<std::filesystem::path> cache = Win::ToHostPath(State().settings.root_cache_path.ToString());
            if (cache && !State().settings.root_cache_path.empty()) {
                std::error_code error;
                std::filesystem::create_directories(*cache, error);
                profile_ = *cache;
            }
        }
        // Reached without a usable cache path. On a later start the directory chosen before is
        // still set and is used again.
        if (profile_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-chromium-XXXXXX").string();
            // mkdtemp replaces the six X in place and creates the directory, so the pattern then
            // holds the real path.
            if (mkdtemp(pattern.data())) {
                profile_ = pattern;
                temporaryProfile_ = true;
            }
        }
        arguments.push_back("--user-data-dir=" + profile_.string());
        arguments.push_back("about:blank");
        return arguments;
    }

    // IO thread: the page target, its session and the domains, then the start page.
    void Open(CefRefPtr<ChromiumBrowser> browser, const std::string& url) {
        auto call = [this](const char* method, json params, const std::string& session = {}) {
            // Waits for the answer, which is why this runs on the IO thread. An empty result means
            // that none came within the limit; the first two steps give up then, as the rest needs
            // their ids.
            return pipe_->Call(method, std::move(params), session, kStartLimit);
        };
        std::optional<json> target = call("Target.createTarget", {{"url", "about:blank"}});
        if (!target) return Record("chromium: no page target");
        std::string targetId = target->value("targetId", "");
        // With flatten, the page's messages share the one pipe and are marked with a session id,
        // which Dispatch compares.
        std::optional<json> attached = call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}});
        if (!attached) return Record("chromium: the page cannot be attached");
        // Attached before the domains are enabled: Dispatch drops events whose session does not
        // match, and enabling already brings some, such as the existing execution contexts.
        browser->Attach(targetId, attached->value("sessionId", ""));
        Record("chromium: page attached");
        const std::string session = browser->Session();
        // Sent to the browser, without a session. It brings the Target events that Dispatch needs
        // to close popups and to notice the end of the page.
        call("Target.setDiscoverTargets", {{"discover", true}});
        for (const char* domain : {"Page.enable", "Runtime.enable", "Log.enable"}) call(domain, json::object(), session);
        // Interception, binding and bridge script must be in place before Navigate, or the start
        // page would load without them.
        call("Fetch.enable", {{"patterns", json::array({{{"urlPattern", "*"}}})}}, session);
        call("Runtime.addBinding", {{"name", kBinding}}, session);
        call("Page.addScriptToEvaluateOnNewDocument", {{"source", BridgeScript()}}, session);
        // A fully transparent default background, so that the parts a page does not paint keep
        // alpha 0 in the frames.
        call("Emulation.setDefaultBackgroundColorOverride", {{"color", {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 0}}}}, session);
        browser->ApplySize();
        // The plug-in learns of the browser and finishes its OnAfterCreated before the first
        // navigation is queued.
        State().ui.RunAndWait([&] {
            CheckOn(TID_UI, "OnAfterCreated");
            if (CefRefPtr<CefLifeSpanHandler> life = browser->Client()->GetLifeSpanHandler()) life->OnAfterCreated(browser);
        });
        browser->StartScreencast();
        // Must stay queued and not waited for: the start page's document is answered by another IO
        // task, which gets its turn after this one returns.
        browser->Navigate(url);
    }

    // The page-side bridge with the binding as its transport, in every document of the scheme.
    static std::string BridgeScript() {
        // The address test keeps the bridge out of about:blank and foreign documents. The script
        // text becomes the body of a function whose parameter is the transport, and the line
        // breaks around it keep a comment on its last line from swallowing the closing brace. The
        // transport packs its two arguments into the array that OnBindingCalled unpacks.
        return std::string("if (location.href.startsWith('") + kStandInPrefix +
               "')) (function (__vantorelTransport) {\n" + kPageBridgeScript +
               "\n})(function (name, payload) { window." + kBinding + "(JSON.stringify([name, payload])); });";
    }

    void Dispatch(const std::string& method, const json& params, const std::string& session) {
        CefRefPtr<ChromiumBrowser> browser;
        {
            // Held just for the copy: the handlers below take the browser's own lock and queue
            // work.
            std::lock_guard lock(mutex_);
            browser = browser_;
        }
        if (!browser) return;
        if (method == "Target.targetCreated") return OnTargetCreated(browser, params);
        // Target events concern the browser as a whole and are handled before the session test,
        // which would drop them.
        if (method == "Target.targetDestroyed" && params.value("targetId", "") == browser->Target()) {
            State().ui.Post([browser] {
                if (CefRefPtr<CefLifeSpanHandler> life = browser->Client()->GetLifeSpanHandler()) life->OnBeforeClose(browser);
            });
            return;
        }
        if (session == browser->Session()) browser->OnEvent(method, params);
    }

    // A window the page opened: the runtime shows no windows of its own, so it is closed (the
    // plug-in's veto was asked at Page.windowOpen).
    void OnTargetCreated(CefRefPtr<ChromiumBrowser> browser, const json& params) {
        const json& info = params["targetInfo"];
        // The page made by Open has no opener and so is not closed here; targets that are not
        // pages, such as workers, are left alone too.
        if (info.value("openerId", "") != browser->Target() || info.value("type", "") != "page") return;
        std::string popup = info.value("targetId", "");
        writer_.Post([this, popup] { pipe_->Send("Target.closeTarget", {{"targetId", popup}}); });
    }

    // Declared before the writer, so it is destroyed after it: the writer's tasks use the pipe.
    std::unique_ptr<DevToolsPipe> pipe_;
    // Writes every command that is not waited for, in the order the callers queued them.
    TaskThread writer_;
    std::mutex mutex_;
    CefRefPtr<ChromiumBrowser> browser_;
    std::filesystem::path profile_;
    // Set where mkdtemp made the directory, and the condition on which Shutdown deletes it; a
    // configured cache directory must not set it.
    bool temporaryProfile_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeChromiumBackend() { return std::make_unique<ChromiumBackend>(); }

}  // namespace BrowserRuntime
