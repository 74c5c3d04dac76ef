#pragma once
// The runtime's start-up and shutdown, the application object, custom schemes and the thread
// test. The free functions bind to the runtime library on first use (cef_runtime.h).
#include "platform/browser/cef_handlers.h"

class CefCommandLine : public virtual CefBaseRefCounted {
public:
    virtual void AppendSwitch(const CefString& name) = 0;
    virtual void AppendSwitchWithValue(const CefString& name, const CefString& value) = 0;
    virtual bool HasSwitch(const CefString& name) = 0;
    virtual CefString GetSwitchValue(const CefString& name) = 0;
};

class CefSchemeRegistrar {
public:
    virtual ~CefSchemeRegistrar() = default;
    virtual bool AddCustomScheme(const CefString& schemeName, int options) = 0;
};

class CefBrowserProcessHandler : public virtual CefBaseRefCounted {};
class CefResourceBundleHandler : public virtual CefBaseRefCounted {};
class CefRenderProcessHandler : public virtual CefBaseRefCounted {};

class CefApp : public virtual CefBaseRefCounted {
public:
    virtual void OnBeforeCommandLineProcessing(const CefString& /*processType*/, CefRefPtr<CefCommandLine>) {}
    virtual void OnRegisterCustomSchemes(CefSchemeRegistrar*) {}
    virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
    virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
    virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// Starts the runtime on the calling thread, which must also call CefShutdown. False when the
// runtime cannot be bound, reports another interface hash than the plug-in's, or fails to start.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void* windowsSandboxInfo);
void CefShutdown();
bool CefRegisterSchemeHandlerFactory(const CefString& schemeName, const CefString& domainName,
                                     CefRefPtr<CefSchemeHandlerFactory> factory);
// The runtime's interface hash for an API version; null while no runtime is bound.
const char* cef_api_hash(int version);
// True on the runtime's thread of that id.
bool CefCurrentlyOn(cef_thread_id_t threadId);
