/*
 * Carries one press of Play from the project's configuration to a started game. launch_project
 * runs the checks, builds the arguments and hands over to prepare_and_start for the "mp-mod"
 * method or to start_by_method for the rest. Both return an empty optional on success and a
 * finished failure result otherwise, so one test decides whether the watch begins. A process-wide
 * flag, held through LaunchSlot, keeps launches apart, and addresses leave only through
 * open_target, which checks their scheme.
 */
#include "launcher/game/launch.h"

#include <atomic>
#include <thread>

#include "launcher/app/ascii.h"
#include "launcher/app/clipboard.h"
#include "launcher/app/config.h"
#include "launcher/app/encodings.h"
#include "launcher/app/file_changes.h"
#include "launcher/app/folders.h"
#include "launcher/app/json_values.h"
#include "launcher/app/path_text.h"
#include "launcher/app/processes.h"
#include "launcher/app/settings.h"
#include "launcher/app/shell.h"
#include "launcher/game/auth.h"
#include "launcher/game/browser_runtime.h"
#include "launcher/game/cleanup.h"
#include "launcher/game/folder_lock.h"
#include "launcher/game/game_process.h"
#include "launcher/game/game_search.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/mod_install.h"
#include "launcher/game/project_values.h"
#include "launcher/game/quarantine.h"
#include "launcher/game/watch.h"
#include "platform/win/clock.h"
#include "platform/win/environment.h"
#include "platform/win/shell_open.h"

namespace game {
namespace {

constexpr std::string_view kSteamStoreWebPage = "https://store.steampowered.com/app/";

// Has no "error" key; spawn_failed adds it, so its presence tells a failed start from a failed
// check or preparation.
LaunchResult failed(std::string_view reason) {
    LaunchResult result = util::Json::object();
    result["ok"] = false;
    result["reason"] = std::string(reason);
    return result;
}

LaunchResult spawn_failed(const std::string& error) {
    LaunchResult result = failed("spawn_failed");
    result["error"] = error;
    return result;
}

// Plain ranges instead of isalnum keep the answer independent of the locale and defined for
// negative char values. "-" is not a word character, so "{ip-x}" is no placeholder.
bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct ServerValues {
    std::string ip;
    std::string port;
    std::string password;
};

// A falsy password such as null becomes the empty string, which the callers take to mean that the
// server has none.
ServerValues server_values(const config::Project& project) {
    return {project_text(project, {"server", "ip"}), project_text(project, {"server", "port"}),
            project_truthy(project, {"server", "password"}) ? project_text(project, {"server", "password"}) : ""};
}

// One launch at a time in this launcher: a second Play while one prepares would race it for the
// game folder.
std::atomic<bool>& launch_running() {
    // A function-local static is initialised once even when two threads arrive together.
    static std::atomic<bool> running{false};
    return running;
}

// Holds the launch flag for its own lifetime. exchange sets the flag and returns the old value in
// one step, so of two threads racing here exactly one sees false and takes the slot. Copying is
// forbidden because a second destructor would clear the flag while the launch still runs.
class LaunchSlot {
public:
    LaunchSlot() : taken_(!launch_running().exchange(true)) {}
    ~LaunchSlot() {
        // A slot that was not taken must leave the flag alone, or the refused launch would free
        // the one still running.
        if (taken_) {
            launch_running().store(false);
        }
    }
    LaunchSlot(const LaunchSlot&) = delete;
    LaunchSlot& operator=(const LaunchSlot&) = delete;
    bool taken() const { return taken_; }

private:
    bool taken_;
};

// Picks "storeAppId" before "steamAppId". With neither, the project's download address is opened
// if there is one; otherwise nothing happens.
void open_store_page(const config::Project& project) {
    std::string store_id;
    if (project_truthy(project, {"game", "storeAppId"})) {
        store_id = project_text(project, {"game", "storeAppId"});
    } else if (project_truthy(project, {"game", "steamAppId"})) {
        store_id = project_text(project, {"game", "steamAppId"});
    }
    if (store_id.empty()) {
        const std::string download = project_text(project, {"game", "downloadUrl"});
        if (!download.empty()) {
            (void)open_target(download);
        }
        return;
    }
    if (!open_target("steam://store/" + store_id)) {
        (void)open_target(std::string(kSteamStoreWebPage) + store_id + "/");
    }
}

// Returns false both when no copy was wanted and when it failed. A failure is only logged and does
// not stop the launch.
bool copy_password(const config::Project& project) {
    if (!project_truthy(project, {"server", "password"}) ||
        !project_truthy(project, {"launch", "copyPasswordToClipboard"})) {
        return false;
    }
    util::Status copied = util::copy_text_to_clipboard(project_text(project, {"server", "password"}));
    if (!copied) {
        launcher_log("password not copied to the clipboard: " + copied.error());
    }
    return copied.ok();
}

// Without a stored login this is the empty string, which prepare_and_start reports as
// "need_login".
std::string login_token() {
    std::optional<auth::LoginRecord> login = auth::load_login();
    return login ? util::json_string_at(*login, {"token"}) : std::string();
}

// Needs a test root as well as the variable, so setting the variable alone does not suppress a
// real start.
bool spawn_skipped_for_tests() {
    return util::test_root().has_value() && Win::GetEnvironmentVariable("VANTOREL_NO_SPAWN").has_value();
}

// The program the project's exeName names under the folder, letter case aside: a picked program
// elsewhere would have the bundle placed where its game does not look.
bool is_projects_program(const config::Project& project, const std::string& folder, const std::string& exe) {
    const std::string expected = util::join_normalized(folder, project_text(project, {"game", "exeName"}));
    return util::ascii_lowercase(expected) == util::ascii_lowercase(util::normalize_path(exe));
}

// Hands the failure back unchanged, so the caller sees the original reason whatever the clean-up
// did. Call it only while the folder lock is held.
std::optional<LaunchResult> roll_back(const config::Project& project, const std::string& folder, LaunchResult result) {
    (void)restore_game_folder(project, folder);
    return result;
}

// The folder's preparation and the game's start; none when the game was started (or its start
// skipped in test mode), else the failure after the folder was rolled back.
std::optional<LaunchResult> prepare_and_start(const config::Project& project, const std::string& exe,
                                              std::vector<std::string> args) {
    // Checked before anything else, so a launch without a login changes neither the folder nor the
    // log.
    const std::string token = login_token();
    if (token.empty()) {
        return failed("need_login");
    }
    const std::string folder = game_root_of_exe(exe);
    launcher_log("launch " + config::project_id(project) + ": game folder " + folder);
    if (!is_projects_program(project, folder, exe)) {
        launcher_log("launch aborted: " + exe + " is not the game's program in " + folder);
        return failed("mod_install_failed");
    }
    // Ends the watch of an earlier launch before this one takes the folder. launch_project starts
    // a new watch only on success, so a failure from here on leaves none running.
    cancel_watch();
    // Keep this a local of the whole function: a return expression, roll_back included, is
    // evaluated before the lock is destroyed, so the clean-up still runs under it.
    util::Result<GameFolderLock> lock = GameFolderLock::acquire(folder);
    if (!lock) {
        launcher_log("launch aborted: " + lock.error());
        return failed("mod_install_failed");
    }
    (void)util::remove_path(util::path_join(folder, "red4ext\\plugins\\VantorelMP\\last_exit.txt"));
    // Clears what an earlier session left before anything new is placed. On failure there is no
    // roll_back, since that would only repeat the call that has just failed.
    if (!restore_game_folder(project, folder)) {
        launcher_log("launch aborted: the previous install could not be removed");
        return failed("mod_install_failed");
    }
    // Comes before any mod is parked or the bundle is placed, so a failure returns without a roll
    // back.
    if (!ensure_cef(folder)) {
        launcher_log("launch aborted: cef is not ready");
        return failed("cef_failed");
    }
    // Can fail in two ways, an error with a text to log or an outcome that is not ok. Both roll
    // back, because some mods may already have been moved.
    util::Result<quarantine::QuarantineOutcome> parked = quarantine::quarantine_conflicts(folder);
    if (!parked) {
        launcher_log("quarantine error " + parked.error());
        return roll_back(project, folder, failed("mod_quarantine_failed"));
    }
    if (!parked.value().ok) {
        return roll_back(project, folder, failed("mod_quarantine_failed"));
    }
    // The installer's own reason, for example "mod_missing", is passed on in place of a general
    // one.
    util::Json installed = ensure_mod(project, exe);
    if (!util::json_truthy(installed.value("ok", util::Json()))) {
        LaunchResult result = util::Json::object();
        result["ok"] = false;
        result["reason"] = installed.value("reason", util::Json());
        return roll_back(project, folder, result);
    }
    // args is this function's own copy, so the token never reaches the caller's list. It goes in
    // last, after the template's arguments.
    args.push_back("--vantorel-token=" + token);
    // A skipped start counts as success: the folder stays prepared and the caller starts the watch
    // as usual.
    if (spawn_skipped_for_tests()) {
        launcher_log("game start skipped by VANTOREL_NO_SPAWN");
        return std::nullopt;
    }
    util::Result<std::uint32_t> pid = util::spawn_process(exe, args, util::parent_dir(exe), false);
    if (!pid) {
        launcher_log("game start failed " + pid.error());
        return roll_back(project, folder, spawn_failed(pid.error()));
    }
    launcher_log("game started, pid " + std::to_string(pid.value()));
    return std::nullopt;
}

// The other methods; none when the method started, else its failure.
std::optional<LaunchResult> start_by_method(const config::Project& project, const std::string& method,
                                            const std::string& exe, const std::vector<std::string>& args) {
    const ServerValues server = server_values(project);
    if (method == "url") {
        // "{appid}" is offered only here; the argument template in build_launch_args knows just
        // the address, port and password.
        const std::string url = fill_placeholders(project_text(project, {"launch", "url"}),
                                                  {{"ip", server.ip},
                                                   {"port", server.port},
                                                   {"password", server.password},
                                                   {"appid", project_text(project, {"game", "steamAppId"})}});
        return open_target(url) ? std::nullopt : std::optional(spawn_failed("no handler took " + url));
    }
    if (method == "exe") {
        util::Result<std::uint32_t> pid = util::spawn_process(exe, args, util::parent_dir(exe), false);
        return pid ? std::nullopt : std::optional(spawn_failed(pid.error()));
    }
    std::string address;
    // Arguments are joined with "%20", then spaces inside them are escaped too: "-a b" and "-c"
    // become "-a%20b%20-c". The search resumes at the replaced spot and still ends, because the
    // inserted text holds no space.
    if (method == "steam-run") {
        std::string joined;
        for (const std::string& arg : args) {
            joined += (joined.empty() ? "" : "%20") + arg;
        }
        std::size_t space = 0;
        while ((space = joined.find(' ', space)) != std::string::npos) {
            joined.replace(space, 1, "%20");
        }
        const util::Json* app_id = project_value(project, {"game", "steamAppId"});
        address = "steam://run/" + (app_id ? util::json_to_text(*app_id) : std::string("null")) + "//" + joined + "/";
    } else if (method == "steam-connect") {
        address = "steam://connect/" + server.ip + ":" + server.port;
        // Encoded because a slash or space in the password would split the address: "a b/c"
        // becomes "a%20b%2Fc". Without a password the last part is left out entirely.
        if (!server.password.empty()) {
            address += "/" + util::url_encode(server.password);
        }
    } else {
        return failed("bad_method");
    }
    return open_target(address) ? std::nullopt : std::optional(spawn_failed("no handler took the Steam address"));
}

// Detached so that launch_project can return its result without waiting out the delay. The lambda
// captures nothing and so holds no reference into the finished call.
void hide_to_tray_soon() {
    launcher_log("closeOnLaunch: hiding to tray");
    std::thread([] {
        Win::Sleep(kCloseOnLaunchDelayMs);
        app::ensure_tray();
    }).detach();
}

}  // namespace

std::string fill_placeholders(std::string_view text, const Placeholders& values) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t open = text.find('{', at);
        if (open == std::string_view::npos) {
            break;
        }
        std::size_t end = open + 1;
        while (end < text.size() && is_word_char(text[end])) {
            ++end;
        }
        if (end == open + 1 || end >= text.size() || text[end] != '}') {
            // Copies up to and including this brace only, so a placeholder starting right behind
            // it is still found.
            out.append(text.substr(at, open + 1 - at));
            at = open + 1;
            continue;
        }
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 1, end - open - 1);
        for (const auto& [key, value] : values) {
            if (key == name) {
                // The value goes straight to the output and is not scanned again, so a password
                // that contains "{ip}" stays as typed.
                out += value;
                break;
            }
        }
        at = end + 1;
    }
    // at can equal the length when the text ends in a placeholder; the tail is then empty. substr
    // would throw only for a start beyond the end.
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

std::vector<std::string> build_launch_args(const config::Project& project) {
    const ServerValues server = server_values(project);
    const util::Json* elements = project_value(project, {"launch", "args"});
    std::vector<std::string> args;
    if (elements == nullptr || !elements->is_array()) {
        return args;
    }
    const Placeholders values{{"ip", server.ip}, {"port", server.port}, {"password", server.password}};
    for (std::size_t k = 0; k < elements->size(); ++k) {
        std::string next;
        // Looks ahead at the raw template, before filling, because afterwards an empty password
        // could no longer be recognised.
        if (k + 1 < elements->size() && util::json_truthy((*elements)[k + 1])) {
            next = util::json_to_text((*elements)[k + 1]);
        }
        // Drops this element and the next: ++k here plus the loop's own step pass over both
        // "-password" and "{password}". The password is looked for only in the following element,
        // so a single "--pw={password}" is kept and becomes "--pw=".
        if (server.password.empty() && next.find("{password}") != std::string::npos) {
            ++k;
            continue;
        }
        std::string filled = fill_placeholders(util::json_to_text((*elements)[k]), values);
        if (!filled.empty()) {
            args.push_back(std::move(filled));
        }
    }
    return args;
}

bool open_target(std::string_view address) {
    // The lower-case copy serves the comparison only; the address is handed on as it was given.
    const std::string lower = util::ascii_lowercase(address);
    if (!lower.starts_with("http://") && !lower.starts_with("https://") && !lower.starts_with("steam://")) {
        launcher_log("not opened: only http, https and steam addresses are");
        return false;
    }
    // ShellExecute reports success by a value above 32; smaller values are error codes.
    return Win::ShellExecute(nullptr, "open", address, "", "", Win::SW_SHOWNORMAL) > 32;
}

LaunchResult launch_project(const std::optional<std::string>& project_id) {
    const config::Project project = config::project(project_id);
    if (project_truthy(project, {"comingSoon"})) {
        return failed("coming_soon");
    }
    const GameInstall install = find_game(project);
    if (!util::json_truthy(install.value("installed", util::Json()))) {
        open_store_page(project);
        return failed("not_installed");
    }
    const std::string exe = util::json_string_at(install, {"exe"});
    // Held until the function returns, so it spans preparation, start and the beginning of the
    // watch. The checks above need no slot.
    LaunchSlot slot;
    // A launch in progress and a game already running give the same reason. With no known program
    // path there are no names to look for, so only the slot counts.
    if (!slot.taken() || (!exe.empty() && any_running(watched_exe_names(exe)))) {
        return failed("already_running");
    }
    const std::vector<std::string> args = build_launch_args(project);
    const std::string method = project_text(project, {"launch", "method"});
    const bool password_copied = copy_password(project);
    const bool multiplayer = method == "mp-mod";
    std::optional<LaunchResult> failure = multiplayer ? prepare_and_start(project, exe, args)
                                                      : start_by_method(project, method, exe, args);
    if (failure) {
        return *failure;
    }
    // Without a program path there is nothing to watch for. The game folder is passed only for the
    // multiplayer method, the one that changed it.
    if (!exe.empty()) {
        start_watch(project, watched_exe_names(exe),
                    multiplayer ? std::optional(game_root_of_exe(exe)) : std::nullopt);
    }
    if (util::json_truthy(config::load_settings().value("closeOnLaunch", util::Json()))) {
        hide_to_tray_soon();
    }
    LaunchResult result = util::Json::object();
    result["ok"] = true;
    result["method"] = method;
    result["passwordCopied"] = password_copied;
    return result;
}

}  // namespace game
