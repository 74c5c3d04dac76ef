/*
 * Carries one request from guard to body inside a single task that the caller waits for.
 * LoadResource builds the request and asks Guarded whether it may go on; then FindFactory picks
 * the factory and Serve drains its handler into the reply. The reply's two flags tell the outcomes
 * apart: cancelled, served, or neither when nothing answered.
 */
#include "platform/browser/runtime/resource_load.h"

#include "platform/browser/runtime/runtime.h"

namespace BrowserRuntime {
namespace {

// A missing client, request handler or resource request handler lets the request through; only
// RV_CANCEL blocks it.
bool Guarded(CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
             CefRefPtr<CefRequest> request, bool isNavigation) {
    CefRefPtr<CefRequestHandler> requests = client ? client->GetRequestHandler() : nullptr;
    if (!requests) return true;
    bool disableDefault = false;
    CefRefPtr<CefResourceRequestHandler> guard =
        requests->GetResourceRequestHandler(browser, frame, request, isNavigation, false, "", disableDefault);
    if (!guard) return true;
    CheckOn(TID_IO, "OnBeforeResourceLoad");
    return guard->OnBeforeResourceLoad(browser, frame, request, nullptr) != RV_CANCEL;
}

void Serve(CefRefPtr<CefResourceHandler> handler, CefRefPtr<CefRequest> request, ResourceReply& reply) {
    bool handleNow = false;
    handler->Open(request, handleNow, nullptr);
    CefRefPtr<CefResponse> response = CefResponse::Create();
    CefString redirect;
    handler->GetResponseHeaders(response, reply.length, redirect);
    reply.served = true;
    reply.status = response->GetStatus();
    reply.statusText = response->GetStatusText().ToString();
    reply.mimeType = response->GetMimeType().ToString();
    reply.charset = response->GetCharset().ToString();
    HeaderMap headers;
    response->GetHeaderMap(headers);
    for (const auto& [name, value] : headers) reply.headers.emplace_back(name.ToString(), value.ToString());
    char buffer[65536];
    for (;;) {
        int read = 0;
        // No callback is passed, so a read of zero bytes ends the body just as a false result
        // does.
        if (!handler->Read(buffer, sizeof buffer, read, nullptr) || read <= 0) break;
        reply.body.append(buffer, static_cast<size_t>(read));
    }
}

}  // namespace

ResourceReply LoadResource(CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           const std::string& method, const std::string& url, bool isNavigation) {
    ResourceReply reply;
    // Capturing by reference works because RunAndWait returns after the task has run; if the
    // stopped thread refuses it, the reply keeps its defaults.
    State().io.RunAndWait([&] {
        CefRefPtr<CefRequest> request = CefRequest::Create();
        request->SetURL(url);
        request->SetMethod(method);
        if (!Guarded(client, browser, frame, request, isNavigation)) {
            reply.cancelled = true;
            return;
        }
        CefRefPtr<CefSchemeHandlerFactory> factory = FindFactory(url);
        if (!factory) return;
        size_t schemeEnd = url.find("://");
        CefRefPtr<CefResourceHandler> handler = factory->Create(browser, frame, url.substr(0, schemeEnd), request);
        if (handler) Serve(handler, request, reply);
    });
    return reply;
}

}  // namespace BrowserRuntime
