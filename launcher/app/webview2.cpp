/*
 * Checks for the WebView2 runtime and, if the player agrees, installs it. ensure_webview2 probes,
 * asks, hands over to install_through_bootstrapper and probes again; that second probe alone
 * decides success, so the steps between need not report their failures. Effects other than the log
 * go through WebView2Steps, which live_webview2_steps binds to this machine and tests can replace.
 */
#include "launcher/app/webview2.h"

#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/http.h"
#include "launcher/app/open_address.h"
#include "launcher/app/path_text.h"
#include "launcher/app/processes.h"
#include "launcher/app/product.h"
#include "launcher/game/launcher_log.h"
#include "platform/webview/runtime.h"
#include "platform/win/environment.h"
#include "platform/win/files.h"
#include "platform/win/message_box.h"
#include "platform/win/trust.h"
#include "platform/win/ui_language.h"

namespace app {
namespace {

constexpr int kDownloadTimeoutMs = 60000;
// The bootstrapper downloads the runtime itself, so its run gets ten minutes where its own
// download gets one.
constexpr std::chrono::seconds kBootstrapperLimit{600};
constexpr const char* kBootstrapperName = "MicrosoftEdgeWebview2Setup.exe";

constexpr const char* kAskEnglish =
    "The launcher needs Microsoft Edge WebView2 Runtime, and it is not installed on this computer.\n\n"
    "Download and install it now? It takes about a minute.";
constexpr const char* kAskRussian =
    "Для работы лаунчера нужен компонент Microsoft Edge WebView2 Runtime, на этом компьютере его нет.\n\n"
    "Скачать и установить его сейчас? Это займёт около минуты.";
constexpr const char* kFailedEnglish =
    "WebView2 Runtime could not be installed automatically. The Microsoft page will open: download the "
    "Evergreen Bootstrapper, install it and start the launcher again.";
constexpr const char* kFailedRussian =
    "Не удалось установить WebView2 Runtime автоматически. Откроем страницу Microsoft: скачайте «Evergreen "
    "Bootstrapper», установите и запустите лаунчер ещё раз.";

// Downloads and runs the bootstrapper; every failure ends at the second look for the runtime.
void install_through_bootstrapper(const WebView2Steps& steps) {
    // A failed download or save just returns: the runtime is then still missing at the caller's
    // second probe, which brings up the failure box and the page.
    util::Result<std::string> bytes = steps.download(VANTOREL_WEBVIEW2_BOOTSTRAPPER_URL);
    if (!bytes) {
        return;
    }
    util::Result<std::string> saved = steps.save(kBootstrapperName, bytes.value());
    if (!saved) {
        return;
    }
    // Downloaded code runs only with the publisher's valid signature.
    if (steps.signed_by_publisher(saved.value())) {
        steps.run_bootstrapper(saved.value());
    } else {
        game::launcher_log("webview2 bootstrapper refused: its signature could not be verified");
    }
    // Reached whether the file was run or refused, so neither case leaves it in the temporary
    // folder on purpose.
    steps.remove(saved.value());
}

}  // namespace

bool webview2_present() {
    std::optional<std::string> fake_missing = Win::GetEnvironmentVariable("VANTOREL_FAKE_NO_WEBVIEW2");
    // The variable counts only under a test root and when it is not empty; otherwise the real
    // probe decides.
    if (util::test_root() && fake_missing && !fake_missing->empty()) {
        return false;
    }
    return WebView::InstalledRuntimeVersion().has_value();
}

WebView2Steps live_webview2_steps() {
    WebView2Steps steps;
    steps.present = webview2_present;
    steps.test_mode = util::test_root().has_value();
    // Only the primary language is compared, so regional variants of Russian match too.
    steps.russian = Win::PRIMARYLANGID(Win::GetUserDefaultUILanguage()) == Win::LANG_RUSSIAN;
    steps.ask = [](const std::string& text, unsigned buttons) {
        // The box has no owner window, and MB_SETFOREGROUND asks for it to be brought to the
        // front.
        return Win::MessageBox(nullptr, text, kProductName,
                               buttons | Win::MB_ICONWARNING | Win::MB_SETFOREGROUND);
    };
    steps.download = [](const std::string& url) { return net::get_bytes(url, kDownloadTimeoutMs); };
    steps.save = [](const std::string& name, const std::string& bytes) -> util::Result<std::string> {
        std::string path = util::path_join(util::temp_dir(), name);
        // On success the full path is returned, because the verify, run and remove steps work on
        // that path and not on the name.
        if (util::Status written = util::write_file_atomic(path, bytes); !written) {
            return util::Failure{written.error()};
        }
        return path;
    };
    steps.signed_by_publisher = [](const std::string& path) {
        // Every result other than TRUST_SUCCESS, a missing signature included, counts as not
        // signed.
        return Win::VerifyFileSignature(path) == Win::TRUST_SUCCESS;
    };
    // The outcome is dropped on purpose: a run that failed or timed out shows up as a runtime
    // still missing at the second probe.
    steps.run_bootstrapper = [](const std::string& path) {
        (void)util::run_with_timeout(path, {"/silent", "/install"}, kBootstrapperLimit);
    };
    steps.remove = [](const std::string& path) { (void)Win::DeleteFile(path); };
    steps.open_page = [](const std::string& url) { open_address(url); };
    return steps;
}

bool ensure_webview2(const WebView2Steps& steps) {
    if (steps.present()) {
        return true;
    }
    game::launcher_log("webview2 runtime is missing");
    // Test mode leaves before the first box, so an unattended run does not wait for an answer.
    if (steps.test_mode) {
        return false;
    }
    // Anything but an explicit Yes declines, and then neither the failure box nor the page
    // follows.
    if (steps.ask(steps.russian ? kAskRussian : kAskEnglish, Win::MB_YESNO) != Win::IDYES) {
        return false;
    }
    install_through_bootstrapper(steps);
    if (steps.present()) {
        game::launcher_log("webview2 runtime installed");
        return true;
    }
    game::launcher_log("webview2 runtime install failed");
    // The answer does not matter here; the box explains the page that opens next.
    steps.ask(steps.russian ? kFailedRussian : kFailedEnglish, Win::MB_OK);
    steps.open_page(VANTOREL_WEBVIEW2_PAGE_URL);
    return false;
}

bool ensure_webview2() { return ensure_webview2(live_webview2_steps()); }

}  // namespace app
