// The plug-in's side of the runtime's free functions: each binds to the runtime library's entry
// table on its first call, through the delay-load helper, and checks the interface hash before
// the runtime is started.
#include <atomic>
#include <cstring>

#include "platform/browser/cef_runtime.h"
#include "platform/win/library_loading.h"

namespace {

std::atomic<const CefRuntimeApi*> boundApi{nullptr};

// Null while the runtime cannot be bound; a failed binding is tried again on the next call, as
// the runtime may be placed later.
const CefRuntimeApi* Api() {
    if (const CefRuntimeApi* api = boundApi.load()) return api;
    auto entry = reinterpret_cast<const CefRuntimeApi* (*)()>(
        Win::ResolveDelayLoadedImport(kCefRuntimeLibrary, kCefRuntimeExport));
    if (!entry) return nullptr;
    const CefRuntimeApi* api = entry();
    boundApi.store(api);
    return api;
}

}  // namespace

const char* cef_api_hash(int version) {
    const CefRuntimeApi* api = Api();
    return api ? api->api_hash(version) : nullptr;
}

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application, void*) {
    const CefRuntimeApi* api = Api();
    if (!api) return false;
    const char* hash = api->api_hash(CEF_API_VERSION);
    if (!hash || std::strcmp(hash, CEF_API_HASH_PLATFORM) != 0) return false;
    return api->initialize(args, settings, application);
}

void CefShutdown() {
    if (const CefRuntimeApi* api = Api()) api->shutdown();
}

bool CefRegisterSchemeHandlerFactory(const CefString& schemeName, const CefString& domainName,
                                     CefRefPtr<CefSchemeHandlerFactory> factory) {
    const CefRuntimeApi* api = Api();
    return api && api->register_scheme_handler_factory(schemeName, domainName, factory);
}

bool CefCurrentlyOn(cef_thread_id_t threadId) {
    const CefRuntimeApi* api = Api();
    return api && api->currently_on(threadId);
}

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                                   const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue>,
                                   CefRefPtr<CefRequestContext>) {
    const CefRuntimeApi* api = Api();
    return api && api->create_browser(windowInfo, client, url, settings);
}
