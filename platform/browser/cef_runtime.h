#pragma once
// What the runtime library (libcef.dll in the plug-in's cef folder) exports: one table of entry
// points under the name "cef_runtime_api". The plug-in's side of the free functions binds to it
// on the first call through the module's delay-load hook (platform/win/delay_load.h), so no
// runtime function is reached before the library was loaded.
#include "platform/browser/cef_app.h"

struct CefRuntimeApi {
    // The runtime's interface hash for an API version; the plug-in compares it with its own.
    const char* (*api_hash)(int version);
    bool (*initialize)(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application);
    void (*shutdown)();
    bool (*register_scheme_handler_factory)(const CefString& scheme, const CefString& domain,
                                            CefRefPtr<CefSchemeHandlerFactory> factory);
    bool (*create_browser)(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                           const CefBrowserSettings& settings);
    bool (*currently_on)(cef_thread_id_t threadId);
};

inline constexpr const char* kCefRuntimeLibrary = "libcef.dll";
inline constexpr const char* kCefRuntimeExport = "cef_runtime_api";
