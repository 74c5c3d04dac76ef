#pragma once
// A browser, its frames and its host, as the runtime hands them to the plug-in. The runtime's
// backend implements them; every call may come from any thread of the browser process.
#include "platform/browser/cef_ref.h"
#include "platform/browser/cef_types.h"
#include "platform/browser/cef_values.h"

class CefBrowser;
class CefBrowserHost;
class CefClient;

// Extra information for a new browser's page processes; the plug-in passes none.
class CefDictionaryValue : public virtual CefBaseRefCounted {};
// A browser's request context; none means the global context.
class CefRequestContext : public virtual CefBaseRefCounted {};

class CefFrame : public virtual CefBaseRefCounted {
public:
    virtual bool IsValid() = 0;
    virtual bool IsMain() = 0;
    virtual CefString GetURL() = 0;
    virtual void ExecuteJavaScript(const CefString& code, const CefString& scriptUrl, int startLine) = 0;
    virtual void LoadURL(const CefString& url) = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    virtual void SendProcessMessage(cef_process_id_t target, CefRefPtr<CefProcessMessage> message) = 0;
};

class CefBrowser : public virtual CefBaseRefCounted {
public:
    virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
    virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
    virtual int GetIdentifier() = 0;
};

class CefBrowserHost : public virtual CefBaseRefCounted {
public:
    // Asynchronous: the browser arrives at the client's OnAfterCreated on the UI thread. False
    // when the runtime is not initialised or refuses the description.
    static bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                              const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extraInfo,
                              CefRefPtr<CefRequestContext> requestContext);

    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    virtual void CloseBrowser(bool forceClose) = 0;
    virtual void SetFocus(bool focus) = 0;
    virtual void WasHidden(bool hidden) = 0;
    virtual void WasResized() = 0;
    virtual void Invalidate(cef_paint_element_type_t type) = 0;
    virtual void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                              const CefBrowserSettings& settings, const CefPoint& inspectElementAt) = 0;
    virtual void SendKeyEvent(const CefKeyEvent& event) = 0;
    virtual void SendMouseClickEvent(const CefMouseEvent& event, cef_mouse_button_type_t type, bool mouseUp,
                                     int clickCount) = 0;
    virtual void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) = 0;
    virtual void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) = 0;
    virtual void ImeSetComposition(const CefString& text, const std::vector<CefCompositionUnderline>& underlines,
                                   const CefRange& replacementRange, const CefRange& selectionRange) = 0;
    virtual void ImeCommitText(const CefString& text, const CefRange& replacementRange, int relativeCursorPos) = 0;
    virtual void ImeCancelComposition() = 0;
};
