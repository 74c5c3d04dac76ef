/*
 * A sorted constant table ties each command name to its argument kind, key, body and thread.
 * invoke_handler settles a call in fixed steps: find the row, check the window, decode the
 * argument, then run the body in place or hand it to run_blocking. On both routes guarded turns an
 * exception into a failure value, and answer spends the reply on whatever came out.
 */
#include "launcher/app/commands.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>

#include "launcher/app/blocking_pool.h"
#include "launcher/app/command_args.h"
#include "launcher/app/command_bodies.h"

namespace app {
namespace {

using Body = util::Json (*)(const CommandCall&);

// One row of the table. `key` names the payload field that decode_arg reads and is empty for
// commands that take no argument. With `pool` false the body runs on the caller's thread and holds
// it until it returns.
struct CommandSpec {
    std::string_view name;
    bool pool;
    // The two browse commands need the calling window.
    bool needs_window;
    ArgKind kind;
    std::string_view key;
    Body body;
};

using enum ArgKind;

// Sorted by name for the lookup.
constexpr std::array kCommands = std::to_array<CommandSpec>({
    {"auth_cancel", false, false, None, "", auth_cancel_body},
    {"auth_login", true, false, None, "", auth_login_body},
    {"auth_logout", true, false, None, "", auth_logout_body},
    {"config", true, false, None, "", config_body},
    {"game_browse", true, true, OptionalText, "id", game_browse_body},
    {"game_detect", true, false, OptionalText, "id", game_detect_body},
    {"game_launch", true, false, OptionalText, "id", game_launch_body},
    {"game_readiness", true, false, OptionalText, "id", game_readiness_body},
    {"game_reset_path", true, false, OptionalText, "id", game_reset_path_body},
    {"game_running", true, false, OptionalText, "id", game_running_body},
    {"inst_browse", true, true, OptionalText, "cur", inst_browse_body},
    {"inst_info", true, false, None, "", inst_info_body},
    {"inst_install", true, false, RequiredJson, "opts", inst_install_body},
    {"inst_install_admin", true, false, RequiredJson, "opts", inst_install_admin_body},
    {"inst_kill_running", true, false, OptionalText, "d", inst_kill_running_body},
    {"inst_launch", false, false, None, "", inst_launch_body},
    {"inst_normalize", true, false, OptionalText, "p", inst_normalize_body},
    {"inst_running", true, false, OptionalText, "d", inst_running_body},
    {"inst_uninstall", true, false, None, "", inst_uninstall_body},
    {"inst_uninstall_admin", true, false, None, "", inst_uninstall_admin_body},
    {"inst_win", false, false, OptionalText, "a", inst_win_body},
    {"news", true, false, OptionalText, "id", news_body},
    {"open_url", false, false, OptionalText, "url", open_url_body},
    {"profile", true, false, None, "", profile_body},
    {"server_all", true, false, None, "", server_all_body},
    {"server_status", true, false, OptionalText, "id", server_status_body},
    {"settings_get", true, false, None, "", settings_get_body},
    {"settings_set", true, false, OptionalJson, "patch", settings_set_body},
    {"sfx_game", true, false, None, "", sfx_game_body},
    {"stats", true, false, OptionalText, "id", stats_body},
    {"uitest_report", false, false, OptionalJson, "data", uitest_report_body},
    {"update_check", true, false, None, "", update_check_body},
    {"update_install", true, false, None, "", update_install_body},
    {"win_ctl", false, false, OptionalText, "a", win_ctl_body},
    {"win_drag", false, false, None, "", win_drag_body},
    {"win_toggle_max", false, false, None, "", win_toggle_max_body},
});

// The binary search in find_command needs this order: a row out of place could be missed at run
// time, so it stops the build instead.
static_assert(std::is_sorted(kCommands.begin(), kCommands.end(),
                             [](const CommandSpec& a, const CommandSpec& b) { return a.name < b.name; }));

const CommandSpec* find_command(std::string_view name) {
    auto found = std::lower_bound(kCommands.begin(), kCommands.end(), name,
                                  [](const CommandSpec& spec, std::string_view wanted) { return spec.name < wanted; });
    // lower_bound stops at the first name not less than the wanted one, so equality must still be
    // checked: "configs" stops at "game_browse" and gives null, and a name after "win_toggle_max"
    // reaches the end.
    return found != kCommands.end() && found->name == name ? &*found : nullptr;
}

// The body's value, or the failure text of a body that threw.
util::Result<util::Json> guarded(const std::string& task, const std::function<util::Json()>& body) {
    try {
        return body();
    } catch (const std::exception& failure) {
        return util::Failure{"task " + task + " failed: " + failure.what()};
    } catch (...) {
        return util::Failure{"task " + task + " failed"};
    }
}

void answer(WebView::Reply& reply, const util::Result<util::Json>& result) {
    if (result) {
        std::move(reply).resolve(to_page_json(result.value()));
    } else {
        std::move(reply).reject(result.error());
    }
}

}  // namespace

std::string to_page_json(const util::Json& value) {
    // The replace handler matters: the strict one throws on ill-formed UTF-8, and answer calls
    // this outside guarded, where nothing would turn the exception into a rejection.
    return value.dump(-1, ' ', false, util::Json::error_handler_t::replace);
}

bool is_command(std::string_view name) { return find_command(name) != nullptr; }

bool is_pool_command(std::string_view name) {
    const CommandSpec* spec = find_command(name);
    return spec != nullptr && spec->pool;
}

void run_blocking(std::string task, std::function<util::Json()> body,
                  std::function<void(util::Result<util::Json>)> done) {
    // Shared because both the pool's job and the refusal branch below may need `done`; moving it
    // into the job would leave nothing to call when submit returns false. `task` is copied into
    // the job for the same reason.
    auto shared_done = std::make_shared<std::function<void(util::Result<util::Json>)>>(std::move(done));
    bool started = blocking_pool().submit(
        [task, body = std::move(body), shared_done] { (*shared_done)(guarded(task, body)); });
    if (!started) {
        (*shared_done)(util::Failure{"task " + task + " could not be started"});
    }
}

bool invoke_handler(WebView::Application& shell, WebView::Invocation& invocation) {
    const CommandSpec* spec = find_command(invocation.command);
    if (spec == nullptr) {
        // The reply is still unspent here, so the shell can answer with it.
        return false;
    }
    CommandCall call{&shell, invocation.command, invocation.window, std::nullopt, std::nullopt};
    // Checked before the argument, so a call without a window is rejected for that even when its
    // payload is bad too.
    if (spec->needs_window && !call.window) {
        std::move(invocation.reply).reject(std::string(kNotAWindowText));
        return true;
    }
    util::Result<DecodedArg> arg = decode_arg(spec->name, spec->kind, spec->key, invocation.payload);
    if (!arg) {
        std::move(invocation.reply).reject(arg.error());
        return true;
    }
    call.text = std::move(arg.value().text);
    call.json = std::move(arg.value().json);
    if (!spec->pool) {
        Body body = spec->body;
        // `call` can be captured by reference since guarded runs the body before this function
        // returns.
        answer(invocation.reply, guarded(call.command, [body, &call] { return body(call); }));
        return true;
    }
    // The callback must be copyable to fit std::function, so it holds the reply through a shared
    // pointer. `call` is captured by value, as the body may start after this frame is gone; only
    // the shell's pointer is copied, so the shell must outlive the body.
    auto reply = std::make_shared<WebView::Reply>(std::move(invocation.reply));
    run_blocking(call.command, [body = spec->body, call] { return body(call); },
                 [reply](util::Result<util::Json> result) { answer(*reply, result); });
    return true;
}

}  // namespace app
