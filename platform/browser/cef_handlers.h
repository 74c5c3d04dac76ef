/*
 * Defines the calls a browser makes into its client. CefClient is the entry point: its getters
 * hand out the display, life span, load, render and request handlers, and a null getter means that
 * group is not served. A request passes from CefRequestHandler to the CefResourceRequestHandler it
 * returns, which may let it load, stop it or decide later. For custom schemes,
 * CefSchemeHandlerFactory creates a CefResourceHandler that supplies headers and body. Counting is
 * inherited virtually, so one class can implement several of these interfaces with a single
 * reference count.
 */
#pragma once
// The handler interfaces through which the runtime calls the plug-in. Every slot has the
// runtime's default, so a class overrides only the slots it serves. The runtime runs them on its
// UI thread, except the resource request handler, the scheme handler factory and the resource
// handler, which run on its IO thread.
#include "platform/browser/cef_browser.h"
#include "platform/browser/cef_request.h"

// Lets a handler answer a request later: it keeps the reference, returns, and calls Continue or
// Cancel once it has decided.
class CefCallback : public virtual CefBaseRefCounted {
public:
    virtual void Continue() = 0;
    virtual void Cancel() = 0;
};

class CefResourceReadCallback : public virtual CefBaseRefCounted {
public:
    // Finishes a Read that had no data at hand; bytesRead is the number of bytes since written to
    // that call's dataOut.
    virtual void Continue(int bytesRead) = 0;
};

// Two ways to serve a body exist side by side: Open, Skip and Read, and the older ProcessRequest
// and ReadResponse. GetResponseHeaders and Cancel have no default, so a concrete handler must
// supply both.
class CefResourceHandler : public virtual CefBaseRefCounted {
public:
    virtual bool Open(CefRefPtr<CefRequest>, bool& handleRequest, CefRefPtr<CefCallback>) {
        // False in both places means Open was not served, and the runtime then turns to
        // ProcessRequest.
        handleRequest = false;
        return false;
    }
    virtual bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback>) { return false; }
    virtual void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& responseLength,
                                    CefString& redirectUrl) = 0;
    virtual bool Skip(int64_t, int64_t& bytesSkipped, CefRefPtr<CefCallback>) {
        bytesSkipped = -2;
        return false;
    }
    virtual bool Read(void* dataOut, int bytesToRead, int& bytesRead, CefRefPtr<CefResourceReadCallback>) {
        (void)dataOut;
        (void)bytesToRead;
        // The default reports failure with -2, the value of ERR_FAILED, so a handler that delivers
        // its body through Read must override it.
        bytesRead = -2;
        return false;
    }
    virtual bool ReadResponse(void*, int, int& bytesRead, CefRefPtr<CefCallback>) {
        // No bytes together with false marks the end of the body.
        bytesRead = 0;
        return false;
    }
    virtual void Cancel() = 0;
};

class CefSchemeHandlerFactory : public virtual CefBaseRefCounted {
public:
    virtual CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                 const CefString& schemeName, CefRefPtr<CefRequest> request) = 0;
};

class CefResourceRequestHandler : public virtual CefBaseRefCounted {
public:
    // RV_CONTINUE lets the load go on at once and leaves the callback unused. An override that
    // returns RV_CONTINUE_ASYNC must keep the callback and answer through it.
    virtual cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                    CefRefPtr<CefRequest>, CefRefPtr<CefCallback>) {
        return RV_CONTINUE;
    }
};

class CefRenderHandler : public virtual CefBaseRefCounted {
public:
    virtual void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) = 0;
    virtual void OnPopupShow(CefRefPtr<CefBrowser>, bool) {}
    virtual void OnPopupSize(CefRefPtr<CefBrowser>, const CefRect&) {}
    // buffer holds the full width * height image at 4 bytes a pixel, so 800 x 600 takes 1,920,000
    // bytes; dirtyRects name the parts that changed. It is valid during the call, so an override
    // copies what it needs. type separates the view from a popup drawn over it.
    virtual void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const RectList& dirtyRects,
                         const void* buffer, int width, int height) = 0;
};

class CefLifeSpanHandler : public virtual CefBaseRefCounted {
public:
    virtual bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int /*popupId*/,
                               const CefString& /*targetUrl*/, const CefString& /*targetFrameName*/,
                               bool /*userGesture*/) {
        // False lets the popup open; true blocks it.
        return false;
    }
    virtual void OnAfterCreated(CefRefPtr<CefBrowser>) {}
    // The last point at which to drop references to this browser; one kept longer holds up the
    // runtime's shutdown.
    virtual void OnBeforeClose(CefRefPtr<CefBrowser>) {}
};

class CefLoadHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int /*httpStatusCode*/) {}
    virtual void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_errorcode_t /*errorCode*/,
                             const CefString& /*errorText*/, const CefString& /*failedUrl*/) {}
};

class CefDisplayHandler : public virtual CefBaseRefCounted {
public:
    virtual bool OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t, const CefString& /*message*/,
                                  const CefString& /*source*/, int /*line*/) {
        return false;
    }
};

class CefRequestHandler : public virtual CefBaseRefCounted {
public:
    virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>,
                                bool /*userGesture*/, bool /*isRedirect*/) {
        // False lets the navigation proceed; true cancels it.
        return false;
    }
    virtual CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
        CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>, bool /*isNavigation*/,
        bool /*isDownload*/, const CefString& /*requestInitiator*/, bool& disableDefaultHandling) {
        // Null with this flag false leaves the request to the runtime's normal loading.
        disableDefaultHandling = false;
        return nullptr;
    }
};

class CefClient : public virtual CefBaseRefCounted {
public:
    virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
    virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    virtual CefRefPtr<CefRenderHandler> GetRenderHandler() { return nullptr; }
    virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_process_id_t,
                                          CefRefPtr<CefProcessMessage>) {
        return false;
    }
};
