// The runtime library's entry table and its start-up and shutdown.
#include "platform/browser/runtime/runtime.h"

#include <filesystem>
#include <fstream>

#include "platform/browser/cef_runtime.h"
#include "platform/win/paths.h"

namespace BrowserRuntime {
namespace {

// Separate from Runtime::mutex because Record is also called while that one is held, as in
// Initialize and RegisterFactory. The order is runtime mutex first, then this one.
std::mutex recordMutex;
std::vector<std::string> record;
// A test may make the runtime report another interface hash.
std::string apiHash = CEF_API_HASH_PLATFORM;

// Collects the switches that the application appends, in order and with duplicates kept; a lookup
// finds the first of equal names.
class CommandLine : public CefCommandLine {
public:
    void AppendSwitch(const CefString& name) override { AppendSwitchWithValue(name, ""); }
    void AppendSwitchWithValue(const CefString& name, const CefString& value) override {
        switches.emplace_back(name.ToString(), value.ToString());
    }
    bool HasSwitch(const CefString& name) override { return Find(name.ToString()) != nullptr; }
    CefString GetSwitchValue(const CefString& name) override {
        const std::string* value = Find(name.ToString());
        return value ? CefString(*value) : CefString();
    }

    std::vector<std::pair<std::string, std::string>> switches;

private:
    // The pointer leads into the vector, so it holds only until the next switch is appended.
    const std::string* Find(const std::string& name) const {
        for (const auto& [key, value] : switches) {
            if (key == name) return &value;
        }
        return nullptr;
    }
    IMPLEMENT_REFCOUNTING(CommandLine);
};

// Accepts every scheme and only records it; requests are matched later through the registered
// factories alone.
class Registrar : public CefSchemeRegistrar {
public:
    bool AddCustomScheme(const CefString& schemeName, int options) override {
        Record("scheme " + schemeName.ToString() + " " + std::to_string(options));
        return true;
    }
};

// The backend named by the file "backend" in the runtime's folder; the fake without one. Null
// for a backend this runtime does not have.
std::unique_ptr<Backend> ChooseBackend(const CefSettings& settings) {
    std::optional<std::filesystem::path> folder = Win::ToHostPath(settings.resources_dir_path.ToString());
    std::string choice = "fake";
    // A missing or empty file leaves the choice at "fake", since a failed extraction does not
    // touch the string. Only the first word is read, so a trailing newline does no harm.
    if (folder) std::ifstream(*folder / "backend") >> choice;
    if (choice == "fake") return MakeFakeBackend();
    if (choice == "chromium") return MakeChromiumBackend();
    Record("no backend " + choice);
    return nullptr;
}

// Null for any version but the one built against. The pointer leads into apiHash and is good until
// SetApiHash replaces the text.
const char* ApiHash(int version) { return version == CEF_API_VERSION ? apiHash.c_str() : nullptr; }

bool Initialize(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> application) {
    Runtime& runtime = State();
    {
        std::lock_guard lock(runtime.mutex);
        if (runtime.initialized) return false;
    }
    CefRefPtr<CommandLine> commandLine = new CommandLine();
    Registrar registrar;
    // The application's handlers run with the runtime's mutex released: it is not recursive, and
    // entry points such as RegisterFactory take it.
    if (application) application->OnBeforeCommandLineProcessing("", commandLine);
    for (const auto& [name, value] : commandLine->switches) Record("switch " + name + (value.empty() ? "" : "=" + value));
    if (application) application->OnRegisterCustomSchemes(&registrar);
    std::unique_ptr<Backend> backend = ChooseBackend(settings);
    if (!backend) return false;
    // Held to the end, so a thread that takes the mutex sees either nothing of the start or the
    // finished state. A missing backend has returned before this, leaving the runtime
    // uninitialized.
    std::lock_guard lock(runtime.mutex);
    runtime.settings = settings;
    runtime.switches = commandLine->switches;
    runtime.backend = std::move(backend);
    runtime.initThread = std::this_thread::get_id();
    runtime.initialized = true;
    runtime.ui.Start();
    runtime.io.Start();
    Record("CefInitialize");
    return true;
}

void Shutdown() {
    Runtime& runtime = State();
    // Declared outside the locks so that the backend object is destroyed last, after both threads
    // have run their remaining tasks and the mutexes are free.
    std::unique_ptr<Backend> backend;
    // Taken before the runtime's mutex, in the same order as vantorel_page_send; the reverse order
    // could deadlock. It also waits for a page message that is still being sent.
    std::unique_lock sending(runtime.pageSendMutex);
    {
        std::lock_guard lock(runtime.mutex);
        if (!runtime.initialized) return;
        // A call from the wrong thread leaves the backend, the threads and the factories as they
        // were, so the right thread can still shut down.
        if (runtime.initThread != std::this_thread::get_id()) {
            Record("thread affinity: CefShutdown on another thread than CefInitialize");
            return;
        }
        backend = std::move(runtime.backend);
    }
    // Runs without the runtime's mutex and before the threads stop, because closing browsers still
    // calls their clients.
    if (backend) backend->Shutdown();
    // Stop runs what is queued and joins the thread; a queued task that sends as the page would
    // wait for this mutex forever if it were still held.
    sending.unlock();
    runtime.ui.Stop();
    runtime.io.Stop();
    std::lock_guard lock(runtime.mutex);
    // Cleared only after the IO thread has ended, so that requests still queued there can find
    // their factory.
    runtime.factories.clear();
    runtime.initialized = false;
    Record("CefShutdown");
}

bool RegisterFactory(const CefString& scheme, const CefString& domain, CefRefPtr<CefSchemeHandlerFactory> factory) {
    Runtime& runtime = State();
    std::lock_guard lock(runtime.mutex);
    if (!runtime.initialized) return false;
    // Registering the same scheme and domain again replaces the earlier factory.
    runtime.factories[{scheme.ToString(), domain.ToString()}] = factory;
    Record("factory " + scheme.ToString() + " " + domain.ToString());
    return true;
}

bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                   const CefBrowserSettings& settings) {
    Runtime& runtime = State();
    Backend* backend = nullptr;
    {
        std::lock_guard lock(runtime.mutex);
        if (!runtime.initialized || !runtime.backend || !client) return false;
        backend = runtime.backend.get();
    }
    // The backend runs unlocked: it reads the runtime's state itself. Only the thread that started
    // the runtime ends it, so the backend outlives this call.
    Record("CreateBrowser " + url.ToString());
    return backend->CreateBrowser(windowInfo, client, url.ToString(), settings);
}

// Threads other than UI and IO give false, and so do these two while they are not running.
bool CurrentlyOn(cef_thread_id_t thread) {
    Runtime& runtime = State();
    if (thread == TID_UI) return runtime.ui.IsCurrent();
    if (thread == TID_IO) return runtime.io.IsCurrent();
    return false;
}

const CefRuntimeApi kApi{ApiHash, Initialize, Shutdown, RegisterFactory, CreateBrowser, CurrentlyOn};

}  // namespace

Runtime& State() {
    // Never destroyed, so threads and static destructors can still use it while the process exits.
    static auto* runtime = new Runtime();
    return *runtime;
}

void Record(std::string line) {
    std::lock_guard lock(recordMutex);
    record.push_back(std::move(line));
}

std::vector<std::string> RecordedLines() {
    std::lock_guard lock(recordMutex);
    return record;
}

void ClearRecord() {
    std::lock_guard lock(recordMutex);
    record.clear();
}

void SetApiHash(std::string hash) { apiHash = std::move(hash); }

CefRefPtr<CefSchemeHandlerFactory> FindFactory(const std::string& url) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return nullptr;
    size_t hostEnd = url.find_first_of("/?#", schemeEnd + 3);
    std::string scheme = url.substr(0, schemeEnd);
    std::string host = url.substr(schemeEnd + 3, hostEnd == std::string::npos ? std::string::npos : hostEnd - schemeEnd - 3);
    Runtime& runtime = State();
    std::lock_guard lock(runtime.mutex);
    auto found = runtime.factories.find({scheme, host});
    // The returned reference is taken under the lock, so the factory lives on for the caller even
    // if the map is cleared.
    return found == runtime.factories.end() ? nullptr : found->second;
}

void CheckOn(cef_thread_id_t thread, const char* what) {
    // Only records the mismatch; the caller carries on.
    if (!CurrentlyOn(thread)) Record(std::string("thread affinity: ") + what);
}

}  // namespace BrowserRuntime

extern "C" __attribute__((visibility("default"))) const CefRuntimeApi* cef_runtime_api() { return &BrowserRuntime::kApi; }

// For the stand-in game's scripted player: a message sent as the page sends it.
extern "C" __attribute__((visibility("default"))) bool vantorel_page_send(const char* name, const char* payload) {
    BrowserRuntime::Runtime& runtime = BrowserRuntime::State();
    std::lock_guard sending(runtime.pageSendMutex);
    BrowserRuntime::Backend* backend = nullptr;
    {
        std::lock_guard lock(runtime.mutex);
        backend = runtime.backend.get();
    }
    // Sent with pageSendMutex still held, which keeps Shutdown from ending the backend during the
    // call. After Shutdown the backend is null and the result is false.
    return backend && name && payload && backend->SendFromPage(name, payload);
}
