// The input capture's calls into the web interface and its browser.
#include "plugin/webui/browser/bridge.h"
#include "plugin/webui/browser/client.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/overlay/input.h"
#include "plugin/webui/shots/shots.h"

namespace Overlay {
namespace {

// Forwards each call unchanged and keeps no state, so one shared instance is enough. The shot
// request goes to Shots; the other calls go to the web interface and its browser.
class WebInterfaceInput final : public PageInput {
public:
    bool IsFocused() override { return WebUI::IsFocused(); }
    bool IsReady() override { return WebUI::IsReady(); }
    bool IsDevMode() override { return WebUI::IsDevMode(); }
    void ViewSize(uint32_t& width, uint32_t& height) override { WebUI::ViewSize(width, height); }
    void ShowDevTools() override { WebUI::ShowDevTools(); }
    void Emit(const std::string& name, const std::string& payload) override { WebUI::Emit(name, payload); }
    void RequestShot(const std::string& tag) override { Shots::Request(tag); }
    void SetBrowserFocus(bool focus) override { WebUI::Cef::SetFocus(focus); }
    void SendKey(int32_t type, int32_t keyCode, int32_t nativeCode, uint32_t modifiers) override {
        WebUI::Cef::SendKey(type, keyCode, nativeCode, modifiers);
    }
    void SendMouseClick(int32_t x, int32_t y, uint32_t modifiers, int32_t button, bool up, int32_t count) override {
        WebUI::Cef::SendMouseClick(x, y, modifiers, button, up, count);
    }
    void SendMouseMove(int32_t x, int32_t y, uint32_t modifiers, bool leave) override {
        WebUI::Cef::SendMouseMove(x, y, modifiers, leave);
    }
    void SendMouseWheel(int32_t x, int32_t y, uint32_t modifiers, int32_t deltaX, int32_t deltaY) override {
        WebUI::Cef::SendMouseWheel(x, y, modifiers, deltaX, deltaY);
    }
    void ImeCompose(const std::u16string& text, int32_t caret) override { WebUI::Cef::ImeCompose(text, caret); }
    void ImeCommit(const std::u16string& text) override { WebUI::Cef::ImeCommit(text); }
    void ImeCancel() override { WebUI::Cef::ImeCancel(); }
};

// Not owned: whoever sets it keeps the object alive until it is replaced or set to null. It is a
// plain pointer without a lock, hence the header's rule about when it may change.
PageInput* testPage = nullptr;

}  // namespace

PageInput& Page() {
    // Built on the first call, which the language makes safe from several threads at once, and
    // kept until the program ends.
    static WebInterfaceInput webInterface;
    // Chosen anew on each call, so a swap takes effect at the next Page(); a reference kept from
    // before would still name the old object.
    return testPage ? *testPage : webInterface;
}

void SetPageInputForTesting(PageInput* page) { testPage = page; }

}  // namespace Overlay
