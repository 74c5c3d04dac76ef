/*
 * Serves the interface to the browser from memory. Register installs the Factory; Create turns a
 * request's URL into a path, reads the file from the active source and returns a MemoryHandler
 * that owns the bytes, or an empty 404. The browser then opens that handler, asks for the headers
 * and calls Read until it returns false. A file that fails its check is reported to the source
 * switch. RequestGuard works apart from this and judges requests by URL prefix alone.
 */
#include "plugin/webui/browser/scheme.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/browser/cef_app.h"
#include "plugin/packages/package_path.h"
#include "plugin/webui/browser/client.h"
#include "plugin/webui/browser/outside_text.h"

namespace WebUI::Scheme {
namespace {

// The closing slash belongs to the prefix: without it, a host such as "ui2" would match too.
constexpr std::string_view kUiPrefix = "vantorel://ui/";

constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kMimeTypes{{
    {"html", "text/html"},      {"htm", "text/html"},         {"css", "text/css"},
    {"js", "text/javascript"},  {"mjs", "text/javascript"},   {"json", "application/json"},
    {"svg", "image/svg+xml"},   {"png", "image/png"},         {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},     {"webp", "image/webp"},       {"gif", "image/gif"},
    {"ico", "image/x-icon"},    {"woff", "font/woff"},        {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},        {"otf", "font/otf"},          {"txt", "text/plain"},
    {"mp3", "audio/mpeg"},      {"ogg", "audio/ogg"},         {"wav", "audio/wav"},
    {"webm", "video/webm"},
}};

CefRefPtr<CefResourceHandler> NotFound() { return new MemoryHandler(404, "text/plain", {}); }

}  // namespace

CefRefPtr<CefResourceHandler> Factory::Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                              CefRefPtr<CefRequest> request) {
    // A null request gives empty strings and so takes the refusal branch below.
    std::string url = request ? Cef::ToUtf8(request->GetURL()) : "";
    std::string method = request ? Cef::ToUtf8(request->GetMethod()) : "";
    std::string path;
    if (method != "GET" || !UiUrlToPath(url, path)) {
        log_("request refused: " + OutsideText(url));
        return NotFound();
    }
    // One local source for the whole request, so the read, the log line and MarkFailed concern the
    // same interface even if the active one changes meanwhile.
    UiSource active = source_.Active();
    Vantorel::Packages::Bytes bytes;
    switch (UiSource::ReadFile(active, path, bytes)) {
    case kUiFound:
        return new MemoryHandler(200, MimeForPath(path), std::move(bytes));
    case kUiNotFound:
        log_("no file " + path + " in the " + UiSource::VersionText(active) + " interface");
        return NotFound();
    default:
        // Logged just when MarkFailed returns true; the page gets a 404 either way, not the bytes
        // that failed.
        if (source_.MarkFailed(active, SteadySeconds())) {
            log_("file " + path + " of the " + UiSource::VersionText(active) +
                 " does not match its manifest, the built-in interface will be loaded");
        }
        return NotFound();
    }
}

bool MemoryHandler::Open(CefRefPtr<CefRequest>, bool& handleRequest, CefRefPtr<CefCallback>) {
    handleRequest = true;
    return true;
}

void MemoryHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& responseLength, CefString&) {
    response->SetStatus(status_);
    response->SetStatusText(status_ == 200 ? "OK" : "Not Found");
    response->SetMimeType(mimeType_);
    if (IsTextMime(mimeType_)) response->SetCharset("utf-8");
    HeaderMap headers;
    headers.emplace("Content-Security-Policy", kContentSecurityPolicy);
    headers.emplace("X-Content-Type-Options", "nosniff");
    // With no-store the browser keeps no copy, so after a change of source it asks again.
    headers.emplace("Cache-Control", "no-store");
    response->SetHeaderMap(headers);
    responseLength = static_cast<int64_t>(body_.size());
}

bool MemoryHandler::Read(void* dataOut, int bytesToRead, int& bytesRead, CefRefPtr<CefResourceReadCallback>) {
    bytesRead = 0;
    // False with zero bytes ends the response. The size test must precede the cast below, which
    // would turn -1 into a huge count. A body of 100000 bytes read in blocks of 65536 gives 65536,
    // then 34464, then false.
    if (bytesToRead <= 0 || readPosition_ >= body_.size()) return false;
    size_t count = std::min<uint64_t>(body_.size() - readPosition_, static_cast<uint64_t>(bytesToRead));
    std::memcpy(dataOut, body_.data() + readPosition_, count);
    readPosition_ += count;
    bytesRead = static_cast<int>(count);
    return true;
}

cef_return_value_t RequestGuard::OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                      CefRefPtr<CefRequest> request, CefRefPtr<CefCallback>) {
    std::string url = request ? Cef::ToUtf8(request->GetURL()) : "";
    if (IsUiUrl(url)) return RV_CONTINUE;
    log_("request blocked: " + OutsideText(url, 200));
    return RV_CANCEL;
}

// The factory keeps source by reference, so source must outlive it.
bool Register(UiSourceSwitch& source, LogFunction log) {
    return CefRegisterSchemeHandlerFactory("vantorel", "ui", new Factory(source, std::move(log)));
}

}  // namespace WebUI::Scheme

bool UiUrlToPath(std::string_view url, std::string& path) {
    if (!url.starts_with(WebUI::Scheme::kUiPrefix)) return false;
    std::string_view rest = url.substr(WebUI::Scheme::kUiPrefix.size());
    // Without "?" or "#" the whole rest stays. "css/a.css?v=2" becomes "css/a.css", and a bare
    // query becomes index.html.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty()) {
        path = "index.html";
        return true;
    }
    // CheckFilePath yields a value when the path breaks a rule; the caller's path then keeps its
    // old content.
    if (Vantorel::Packages::CheckFilePath(rest, Vantorel::Packages::PackageType::Ui)) return false;
    path = std::string(rest);
    return true;
}

std::string MimeForPath(std::string_view path) {
    // Searching for both signs finds a dot in the last name only: "a.b/readme" stops at the slash
    // and has no extension, while "x.min.JS" gives "js".
    size_t cut = path.find_last_of("./");
    if (cut == std::string_view::npos || path[cut] == '/') return "application/octet-stream";
    std::string extension(path.substr(cut + 1));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    for (const auto& [known, mime] : WebUI::Scheme::kMimeTypes) {
        if (extension == known) return std::string(mime);
    }
    return "application/octet-stream";
}

bool IsTextMime(std::string_view mimeType) {
    return (mimeType.size() >= 5 && mimeType.starts_with("text/")) || mimeType == "application/json" ||
           mimeType == "image/svg+xml";
}

bool IsUiUrl(std::string_view url) { return url.starts_with(WebUI::Scheme::kUiPrefix); }

// An interface URL in a subframe is turned down as well.
bool IsUiFrameUrl(bool isMainFrame, std::string_view url) { return isMainFrame && IsUiUrl(url); }
