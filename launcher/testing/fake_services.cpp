/*
 * Stands in for the launcher's services by sending every call through respond(), which records it,
 * looks up its script and then waits, acts, throws or answers. The overrides only turn their
 * arguments into one text and the JSON answer into their return type; the install and uninstall
 * calls also replay scripted progress through outcome(). Tests set scripts and read the calls from
 * their own thread, so mutex_ guards both. A Gate lets a test stop a call midway, see that it has
 * arrived and then let it go on.
 */
#include "launcher/testing/fake_services.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace testing_support {
namespace {

// A call without an id is recorded with "-", so a test can script it as "news -".
std::string id_text(const app::ProjectId& id) { return id ? *id : "-"; }

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) {
        // The space depends on the text so far, so {"a", "b"} gives "a b", while an empty first
        // argument leaves no trace.
        text += (text.empty() ? "" : " ") + arg;
    }
    return text;
}

}  // namespace

// Nothing closes a gate again: later callers of wait() pass straight through.
void Gate::open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

void Gate::wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    // Wakes wait_for_waiters, which shares this condition variable. The lock is held from the
    // count until the wait gives it up, so a caller that is counted is already at the gate.
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    --waiting_;
}

int Gate::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

bool Gate::wait_for_waiters(int count, int timeout_ms) const {
    std::unique_lock lock(mutex_);
    // Counts the callers there now, not those that have passed, so a test should check before it
    // calls open().
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return waiting_ >= count; });
}

void FakeServices::answer(const std::string& method, util::Json value) {
    std::lock_guard lock(mutex_);
    // Each setter changes one field of the script, so answer(), hold() and act() on the same
    // method add up.
    scripts_[method].answer = std::move(value);
}

void FakeServices::fail(const std::string& method, std::string message) {
    std::lock_guard lock(mutex_);
    // A failure outranks an answer and no setter clears it, so the method goes on throwing even if
    // answer() is called later.
    scripts_[method].failure = std::move(message);
}

void FakeServices::hold(const std::string& method, std::shared_ptr<Gate> gate) {
    std::lock_guard lock(mutex_);
    scripts_[method].gate = std::move(gate);
}

void FakeServices::act(const std::string& method, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    scripts_[method].action = std::move(action);
}

std::vector<std::string> FakeServices::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> FakeServices::calls_of(const std::string& method) const {
    std::vector<std::string> found;
    for (const std::string& call : calls()) {
        // The space in the prefix keeps a method from matching another whose name merely starts
        // with it. "set_autostart on /x" yields "on /x", and a call without an argument yields an
        // empty string.
        if (call.rfind(method + " ", 0) == 0) {
            found.push_back(call.substr(method.size() + 1));
        }
    }
    return found;
}

util::Json FakeServices::respond(const std::string& method, const std::string& argument, util::Json fallback) {
    Script script;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(method + " " + argument);
        // The two scripts are not merged: one for the exact argument hides the general one
        // completely, its gate and action included.
        if (auto found = scripts_.find(method + " " + argument); found != scripts_.end()) {
            script = found->second;
        } else if (auto general = scripts_.find(method); general != scripts_.end()) {
            script = general->second;
        }
    }
    // From here on the copied script is used without the lock. A held call therefore blocks no
    // other, and an action may itself call the fake or script it anew, which affects later calls
    // only.
    if (script.gate) {
        script.gate->wait();
    }
    if (script.action) {
        script.action();
    }
    // Comes after the gate and the action, so a call can be held, act and then still fail.
    if (script.failure) {
        throw std::runtime_error(*script.failure);
    }
    return script.answer.value_or(std::move(fallback));
}

app::InstallerOutcome FakeServices::outcome(const util::Json& scripted,
                                            const std::function<void(double, const std::string&)>& progress) {
    // An unscripted call arrives here as null and ends with no result, no error text and no
    // progress.
    if (!scripted.is_object()) {
        return {std::nullopt, "", false};
    }
    for (const util::Json& step : scripted.value("progress", util::Json::array())) {
        // A fraction that is not a number, such as null, is reported as NaN: [[0.5, "a"], [null,
        // "b"]] calls progress with 0.5 and then NaN.
        progress(step.at(0).is_number() ? step.at(0).get<double>() : std::nan(""), step.at(1).get<std::string>());
    }
    // "done" wins over "error" when a script holds both.
    if (scripted.contains("done")) {
        return {scripted.at("done"), "", false};
    }
    return {std::nullopt, scripted.value("error", ""), scripted.value("needAdmin", false)};
}

util::Json FakeServices::game_detect(const app::ProjectId& id) { return respond("game_detect", id_text(id), nullptr); }
util::Json FakeServices::game_launch(const app::ProjectId& id) { return respond("game_launch", id_text(id), nullptr); }
// get<bool>() throws if the scripted answer is not a boolean; the other typed getters below are as
// strict about their types.
bool FakeServices::game_running(const app::ProjectId& id) { return respond("game_running", id_text(id), false).get<bool>(); }
util::Json FakeServices::game_readiness(const app::ProjectId& id) {
    return respond("game_readiness", id_text(id), nullptr);
}
util::Json FakeServices::sfx_game() { return respond("sfx_game", "", nullptr); }
util::Json FakeServices::find_game(const config::Project& project) {
    return respond("find_game", project.value("id", "-"), nullptr);
}
util::Json FakeServices::launch_args(const config::Project& project) {
    return respond("launch_args", project.value("id", "-"), util::Json::array());
}
void FakeServices::check_running_games(bool at_start) {
    // The answer is dropped here, as in the other void methods, but a gate, an action or a failure
    // still takes effect.
    respond("check_running_games", at_start ? "at start" : "later", nullptr);
}
bool FakeServices::watch_active() { return respond("watch_active", "", false).get<bool>(); }
bool FakeServices::keep_main_window_on_close() { return respond("keep_main_window_on_close", "", false).get<bool>(); }
util::Json FakeServices::server_status(const app::ProjectId& id) { return respond("server_status", id_text(id), nullptr); }
util::Json FakeServices::news(const app::ProjectId& id) { return respond("news", id_text(id), nullptr); }
util::Json FakeServices::fetch_or_stub(const std::string& url, util::Json stub) {
    // Marks only the fallback: a scripted answer is returned as the test wrote it, without the
    // flag.
    stub["stub"] = true;
    return respond("fetch_or_stub", url, std::move(stub));
}
util::Json FakeServices::profile() { return respond("profile", "", nullptr); }
util::Json FakeServices::auth_login() { return respond("auth_login", "", nullptr); }
util::Json FakeServices::auth_logout() { return respond("auth_logout", "", nullptr); }
void FakeServices::auth_cancel() { respond("auth_cancel", "", nullptr); }
void FakeServices::stop_presence() { respond("stop_presence", "", nullptr); }
util::Json FakeServices::update_check() { return respond("update_check", "", nullptr); }
util::Json FakeServices::update_install() { return respond("update_install", "", nullptr); }
void FakeServices::set_autostart(bool enabled, const std::string& exe_path) {
    respond("set_autostart", std::string(enabled ? "on " : "off ") + exe_path, nullptr);
}
std::string FakeServices::normalise_install_dir(const std::optional<std::string>& text) {
    // Unscripted, the text comes back unchanged. A missing text is recorded as "-" but answered
    // with "", which keeps it apart from an empty one in the calls.
    return respond("normalise_install_dir", text.value_or("-"), text.value_or("")).get<std::string>();
}
util::Json FakeServices::check_install_dir(const std::string& folder) {
    return respond("check_install_dir", folder, nullptr);
}
std::string FakeServices::current_install_dir() { return respond("current_install_dir", "", "").get<std::string>(); }
std::uint64_t FakeServices::bundle_size() { return respond("bundle_size", "", 0).get<std::uint64_t>(); }
std::optional<std::string> FakeServices::running_query_script(const std::string& folder) {
    util::Json query = respond("running_query_script", folder, nullptr);
    // Any answer other than a string, the null fallback included, means no query.
    return query.is_string() ? std::optional<std::string>(query.get<std::string>()) : std::nullopt;
}
void FakeServices::kill_running(const std::string& folder) { respond("kill_running", folder, nullptr); }
app::InstallerOutcome FakeServices::install_launcher(const util::Json& options, const app::InstallProgress& progress) {
    // The argument is the dumped JSON, so a script for one set of options needs exactly that text
    // in its key.
    return outcome(respond("install_launcher", options.dump(), nullptr),
                   [&](double fraction, const std::string& text) { progress(fraction, text); });
}
std::uint32_t FakeServices::run_elevated(const std::vector<std::string>& args) {
    // The arguments are recorded as one line, so {"a b"} and {"a", "b"} look the same to a test.
    return respond("run_elevated", joined(args), 0).get<std::uint32_t>();
}
app::InstallerOutcome FakeServices::uninstall_launcher(const app::UninstallProgress& progress) {
    return outcome(respond("uninstall_launcher", "", nullptr),
                   [&](double fraction, const std::string&) { progress(fraction); });
}
void FakeServices::start_self_delete(const std::string& script) { respond("start_self_delete", script, nullptr); }
void FakeServices::start_app(const std::string& exe, const std::string& folder) {
    respond("start_app", exe + " | " + folder, nullptr);
}

}  // namespace testing_support
