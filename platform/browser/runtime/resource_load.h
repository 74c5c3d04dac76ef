#pragma once
// One resource request as the runtime serves it: the client's resource request handler decides
// whether it may load, then the handler factory registered for the URL's scheme and domain
// answers it. Runs the plug-in's handlers on the IO thread.
#include <string>
#include <utility>
#include <vector>

#include "platform/browser/cef_handlers.h"

namespace BrowserRuntime {

struct ResourceReply {
    bool cancelled = false;  // the request handler cancelled it
    bool served = false;     // a scheme handler answered
    int status = 0;
    std::string statusText;
    std::string mimeType;
    std::string charset;
    std::vector<std::pair<std::string, std::string>> headers;
    int64_t length = -1;
    std::string body;
};

ResourceReply LoadResource(CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           const std::string& method, const std::string& url, bool isNavigation);

}  // namespace BrowserRuntime
