#pragma once
// The private scheme vantorel://ui/: every GET of a valid interface path is answered from the
// active interface source with its bytes, a MIME type by extension and the security headers;
// everything else gets an empty 404. The request guard cancels every request of the browser that
// leaves vantorel://ui/.
#include <functional>
#include <string>
#include <string_view>

#include "platform/browser/cef_handlers.h"
#include "plugin/packages/bytes.h"
#include "plugin/webui/browser/interface_source.h"

namespace WebUI::Scheme {

using LogFunction = std::function<void(const std::string&)>;

inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self' vantorel:; script-src 'self' vantorel:; style-src 'self' vantorel: 'unsafe-inline'; "
    "img-src 'self' vantorel:; font-src 'self' vantorel:; media-src 'self' vantorel:; connect-src 'self' vantorel:; "
    "object-src 'none'; frame-src 'none'; worker-src 'none'; base-uri 'none'; form-action 'none'";

class Factory : public CefSchemeHandlerFactory {
public:
    Factory(UiSourceSwitch& source, LogFunction log) : source_(source), log_(std::move(log)) {}
    CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                         const CefString& schemeName, CefRefPtr<CefRequest> request) override;

private:
    UiSourceSwitch& source_;
    LogFunction log_;
    IMPLEMENT_REFCOUNTING(Factory);
};

class MemoryHandler : public CefResourceHandler {
public:
    MemoryHandler(int status, std::string mimeType, Vantorel::Packages::Bytes body)
        : status_(status), mimeType_(std::move(mimeType)), body_(std::move(body)) {}

    bool Open(CefRefPtr<CefRequest> request, bool& handleRequest, CefRefPtr<CefCallback> callback) override;
    void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& responseLength, CefString& redirectUrl) override;
    bool Read(void* dataOut, int bytesToRead, int& bytesRead, CefRefPtr<CefResourceReadCallback> callback) override;
    void Cancel() override {}

private:
    int status_;
    std::string mimeType_;
    Vantorel::Packages::Bytes body_;
    uint64_t readPosition_ = 0;
    IMPLEMENT_REFCOUNTING(MemoryHandler);
};

class RequestGuard : public CefResourceRequestHandler {
public:
    explicit RequestGuard(LogFunction log) : log_(std::move(log)) {}
    cef_return_value_t OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                            CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override;

private:
    LogFunction log_;
    IMPLEMENT_REFCOUNTING(RequestGuard);
};

// Installs the factory for "vantorel" and the domain "ui"; the runtime's result.
bool Register(UiSourceSwitch& source, LogFunction log);

}  // namespace WebUI::Scheme

// The package-relative path of an interface URL (the query and fragment cut off, "" meaning
// index.html); false for other URLs and for paths that fail the package path rule.
bool UiUrlToPath(std::string_view url, std::string& path);
std::string MimeForPath(std::string_view path);
bool IsTextMime(std::string_view mimeType);
bool IsUiUrl(std::string_view url);
bool IsUiFrameUrl(bool isMainFrame, std::string_view url);
