#pragma once
// The browser runtime's start-up and teardown on the host thread: the settings, the application
// object with its switches and the private scheme, the handler factory, and the render
// subprocess executable the runtime starts.
#include <string>

#include "platform/browser/cef_app.h"

namespace WebUI::Cef {

class App : public CefApp, public CefBrowserProcessHandler {
public:
    void OnBeforeCommandLineProcessing(const CefString& processType, CefRefPtr<CefCommandLine> commandLine) override;
    void OnRegisterCustomSchemes(CefSchemeRegistrar* registrar) override;
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }

private:
    IMPLEMENT_REFCOUNTING(App);
};

// Scheme options standard, secure, CORS-enabled and fetch-enabled.
inline constexpr int kSchemeOptions = CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_SECURE |
                                      CEF_SCHEME_OPTION_CORS_ENABLED | CEF_SCHEME_OPTION_FETCH_ENABLED;

// `cefFolder` is P\cef as a Windows path. True once the runtime runs with the scheme handler.
bool Init(const std::string& cefFolder);
// Closes the browser (waiting at most about 2 s), releases the client and stops the runtime;
// nothing when the runtime was not started.
void Shutdown();
// The render subprocess: the private copy of the one beside the plug-in, refreshed when it
// differs, or the runtime's own fallback.
std::string SubprocessPath(const std::string& cefFolder);
// Both files read, of the same non-zero length and equal bytes.
bool FilesEqual(const std::string& a, const std::string& b);

}  // namespace WebUI::Cef
