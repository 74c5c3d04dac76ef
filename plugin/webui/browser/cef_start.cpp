/*
 * Starts and stops the browser runtime. Init picks the subprocess executable, fills the settings,
 * initialises CEF and then installs the interface scheme; the initialised flag is set only once
 * all of that has worked. Shutdown relies on that flag, closes the browser and waits for it to go
 * before it releases the client and ends CEF. The subprocess is run from a private copy in the CEF
 * folder, refreshed whenever the delivered file differs.
 */
#include "plugin/webui/browser/cef_start.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win/clock.h"
#include "platform/win/environment.h"
#include "platform/win/errors.h"
#include "platform/win/modules.h"
#include "platform/win/paths.h"
#include "plugin/webui/browser/client.h"
#include "plugin/webui/browser/host_state.h"
#include "plugin/webui/browser/host_thread_state.h"
#include "plugin/webui/browser/interface_source.h"
#include "plugin/webui/browser/scheme.h"

namespace WebUI::Cef {
namespace {

// Together these bound the wait for the browser to close: 40 checks of 50 ms, about 2 s.
constexpr int kCloseChecks = 40;
constexpr uint32_t kCloseCheckMs = 50;
constexpr int kDevToolsPort = 9229;

// "C:\game\cef" gives "C:\game"; a path without a separator gives "".
std::string FolderAbove(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool ReadWhole(const std::string& windowsPath, std::string& bytes) {
    std::optional<std::filesystem::path> file = Win::ToHostPath(windowsPath);
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) return false;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Exists(const std::string& windowsPath) {
    std::optional<std::filesystem::path> file = Win::ToHostPath(windowsPath);
    std::error_code error;
    return file && std::filesystem::exists(*file, error);
}

// Copies `from` over `to` + ".new", then moves that onto `to`. 0 on success, else the system
// error number of the failed step.
Win::DWORD RefreshCopy(const std::string& from, const std::string& to) {
    std::optional<std::filesystem::path> source = Win::ToHostPath(from);
    std::optional<std::filesystem::path> target = Win::ToHostPath(to);
    if (!source || !target) return Win::ERROR_PATH_NOT_FOUND;
    std::filesystem::path temporary = target->string() + ".new";
    std::error_code error;
    // Copying to a neighbouring name first means a copy that breaks off leaves the existing target
    // whole; the rename then replaces it in one step.
    std::filesystem::copy_file(*source, temporary, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return Win::ErrorFromErrno(error.value(), temporary);
    std::filesystem::rename(temporary, *target, error);
    if (error) return Win::ErrorFromErrno(error.value(), *target);
    return 0;
}

void DeleteFile(const std::string& windowsPath) {
    std::error_code error;
    if (std::optional<std::filesystem::path> file = Win::ToHostPath(windowsPath)) std::filesystem::remove(*file, error);
}

// No client at all counts as gone too, so a shutdown before any browser exists doesn't wait.
bool BrowserGone() {
    CefRefPtr<Client> client = CurrentClient();
    return !client || !client->Browser();
}

}  // namespace

void App::OnBeforeCommandLineProcessing(const CefString& processType, CefRefPtr<CefCommandLine> commandLine) {
    // An empty process type means the browser process; the child processes' command lines are left
    // as they are.
    if (!processType.empty() || !commandLine) return;
    commandLine->AppendSwitch("disable-gpu");
    commandLine->AppendSwitch("disable-gpu-compositing");
    commandLine->AppendSwitch("disable-extensions");
    commandLine->AppendSwitch("disable-background-networking");
    // Makes every host name lookup fail, so the page can't reach a server by name.
    commandLine->AppendSwitchWithValue("host-resolver-rules", "MAP * ~NOTFOUND");
    // Lets the page play sound without a click first.
    commandLine->AppendSwitchWithValue("autoplay-policy", "no-user-gesture-required");
    commandLine->AppendSwitchWithValue("lang", "ru");
}

void App::OnRegisterCustomSchemes(CefSchemeRegistrar* registrar) {
    if (registrar) registrar->AddCustomScheme("vantorel", kSchemeOptions);
}

// Unreadable or empty files count as different even from each other, so an empty private copy is
// never accepted as up to date.
bool FilesEqual(const std::string& a, const std::string& b) {
    std::string first;
    std::string second;
    if (!ReadWhole(a, first) || !ReadWhole(b, second)) return false;
    return !first.empty() && first == second;
}

std::string SubprocessPath(const std::string& cefFolder) {
    std::string fallback = cefFolder + "\\cefsubprocess.exe";
    std::string above = FolderAbove(cefFolder);
    // Without a separator there is no folder above to look in, and `delivered` would point at the
    // root of the drive.
    if (cefFolder.find_last_of("\\/") == std::string::npos) return fallback;
    std::string delivered = above + "\\cefsubprocess.exe";
    std::string privateCopy = cefFolder + "\\vantorel_cefsubprocess.exe";
    if (!Exists(delivered)) {
        Log("cef subprocess: no cefsubprocess.exe next to the plugin, using cef\\cefsubprocess.exe");
        return fallback;
    }
    // Equal contents skip the copy, so a file that may be running is not replaced for nothing.
    if (FilesEqual(delivered, privateCopy)) return privateCopy;
    Win::DWORD error = RefreshCopy(delivered, privateCopy);
    if (error == 0) {
        Log("cef subprocess: cef\\vantorel_cefsubprocess.exe updated from the plugin folder");
        return privateCopy;
    }
    // A failed rename leaves the temporary file behind.
    DeleteFile(privateCopy + ".new");
    // The copy may have become equal since the first comparison, for instance through another
    // process making the same refresh.
    if (FilesEqual(delivered, privateCopy)) return privateCopy;
    Log("cef subprocess: copy to cef\\vantorel_cefsubprocess.exe failed " + std::to_string(error) +
        ", using cef\\cefsubprocess.exe");
    return fallback;
}

bool Init(const std::string& cefFolder) {
    CefSettings settings;
    settings.no_sandbox = true;
    settings.browser_subprocess_path = SubprocessPath(cefFolder);
    // CEF runs its message loop on a thread of its own, so its UI callbacks don't arrive on the
    // thread that called Init.
    settings.multi_threaded_message_loop = true;
    settings.windowless_rendering_enabled = true;
    // Without the variable both paths stay empty. The cache has to lie inside the root cache
    // folder, hence the shared beginning.
    if (std::optional<std::string> localAppData = Win::GetEnvironmentVariable("LOCALAPPDATA")) {
        settings.root_cache_path = *localAppData + "\\VantorelRP\\cef";
        settings.cache_path = *localAppData + "\\VantorelRP\\cef\\ui";
    }
    settings.persist_session_cookies = false;
    settings.locale = "ru";
    settings.log_file = cefFolder + "\\cef_debug.log";
    settings.log_severity = IsDevMode() ? LOGSEVERITY_INFO : LOGSEVERITY_ERROR;
    settings.resources_dir_path = cefFolder;
    settings.locales_dir_path = cefFolder + "\\locales";
    settings.remote_debugging_port = IsDevMode() ? kDevToolsPort : 0;
    // Zero alpha lets the game show through wherever the page paints nothing.
    settings.background_color = 0;
    CefMainArgs args{Win::GetModuleHandle(nullptr)};
    if (!CefInitialize(args, settings, new App(), nullptr)) return false;
    if (!Scheme::Register(Source(), [](const std::string& line) { Log(line); })) {
        Log("the interface scheme handler is not installed");
        // The flag is not set yet, so a later Shutdown would return at once; CEF has to be ended
        // here.
        CefShutdown();
        return false;
    }
    SetCefInitialized(true);
    return true;
}

void Shutdown() {
    if (!IsCefInitialized()) return;
    // Forces the close without letting the page object. It completes later on CEF's thread, which
    // is why the loop below waits.
    if (CefRefPtr<CefBrowserHost> host = Host()) host->CloseBrowser(true);
    for (int check = 0; check < kCloseChecks && !BrowserGone(); ++check) {
        Win::WaitOnClock(kCloseCheckMs, [] { return BrowserGone(); });
    }
    SetCefInitialized(false);
    // References to CEF objects have to be dropped before CefShutdown. This point is reached even
    // if the browser is still there after the wait.
    ReleaseClient();
    CefShutdown();
}

}  // namespace WebUI::Cef
