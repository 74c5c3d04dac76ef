#pragma once
// The runtime stand-in's process-wide state: its UI and IO threads, what CefInitialize was given,
// the registered schemes and handler factories, and the backend that makes browsers (the
// scripted fake, or headless Chromium). Also a record of what happened, for the tests.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/browser/cef_app.h"
#include "platform/browser/runtime/task_thread.h"

namespace BrowserRuntime {

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const std::string& url,
                               const CefBrowserSettings& settings) = 0;
    // Ends every browser (their clients see OnBeforeClose) before the threads stop.
    virtual void Shutdown() = 0;
    // What the page's own window.vantorel.send(name, payload) does; false without a page.
    virtual bool SendFromPage(const std::string& name, const std::string& payload) = 0;
};

struct Runtime {
    TaskThread ui;
    TaskThread io;
    std::mutex mutex;
    bool initialized = false;
    std::thread::id initThread;
    CefSettings settings;
    std::vector<std::pair<std::string, std::string>> switches;  // in the order appended
    std::map<std::pair<std::string, std::string>, CefRefPtr<CefSchemeHandlerFactory>> factories;
    std::unique_ptr<Backend> backend;
    // Held while the host sends as the page, and while the backend ends.
    std::mutex pageSendMutex;
};

Runtime& State();

// Appends one line to the record ("CefInitialize", "switch disable-gpu", ...).
void Record(std::string line);
std::vector<std::string> RecordedLines();
void ClearRecord();

// The factory registered for the scheme and domain of a URL ("vantorel://ui/x" → "vantorel",
// "ui"); null when none is.
CefRefPtr<CefSchemeHandlerFactory> FindFactory(const std::string& url);

// A handler ran on the wrong thread: recorded as "thread affinity: " + what.
void CheckOn(cef_thread_id_t thread, const char* what);

// The hash the runtime reports for its API version (tests make it differ).
void SetApiHash(std::string hash);

std::unique_ptr<Backend> MakeFakeBackend();
// Debian's headless chromium over its DevTools pipe.
std::unique_ptr<Backend> MakeChromiumBackend();

}  // namespace BrowserRuntime
