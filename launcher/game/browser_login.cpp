/*
 * This code logs a user in through the default browser: it opens the service's page with a random
 * state and polls with the same state until the service confirms it. One process-wide slot holds
 * the cancel flag of the newest login. Starting another login or calling cancel_login sets that
 * flag, and the polling thread notices it between its short sleeps. A confirmed answer is reduced
 * to a login record, stored, and returned as a summary without the token.
 */
#include "launcher/game/browser_login.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "launcher/app/base64.h"
#include "launcher/app/http.h"
#include "launcher/app/json_values.h"
#include "launcher/game/auth.h"
#include "platform/win/ascii.h"
#include "platform/win/clock.h"
#include "platform/win/random.h"
#include "platform/win/shell_open.h"

namespace auth {
namespace {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// The mutex guards the pointer in the slot. The flag behind it is atomic because the polling loop
// reads it without the lock.
struct PendingLogin {
    std::mutex mutex;
    CancelFlag flag;
};

PendingLogin& pending_login() {
    static PendingLogin pending;
    return pending;
}

// Puts the new login's flag in the slot and cancels the one before.
void become_pending(const CancelFlag& flag) {
    PendingLogin& pending = pending_login();
    std::lock_guard lock(pending.mutex);
    // This has to come before the slot is overwritten, since afterwards nothing here reaches the
    // old flag. The older login shares ownership of it and can still read it.
    if (pending.flag) *pending.flag = true;
    pending.flag = flag;
}

void leave_pending(const CancelFlag& flag) {
    PendingLogin& pending = pending_login();
    std::lock_guard lock(pending.mutex);
    // A cancelled login may end after its successor has registered. If A leaves while the slot
    // holds B's flag, the slot must stay, or B could no longer be cancelled.
    if (pending.flag == flag) pending.flag.reset();
}

bool is_web_address(std::string_view url) {
    auto scheme_is = [&](std::string_view scheme) {
        return url.size() > scheme.size() && Win::EqualIgnoringAsciiCase(url.substr(0, scheme.size()), scheme);
    };
    return scheme_is("http://") || scheme_is("https://");
}

util::Json failure(std::string_view reason) { return {{"ok", false}, {"reason", reason}}; }

}  // namespace

std::optional<LoginRecord> confirmed_record(const util::Result<util::Json>& answer) {
    if (!answer || !answer.value().is_object()) return std::nullopt;
    const util::Json& body = answer.value();
    // These checks also protect the lookups below: operator[] on a const object requires the key
    // to exist.
    for (const char* key : {"ok", "token", "account"}) {
        const util::Json* value = util::json_find(body, key);
        if (value == nullptr || !util::json_truthy(*value)) return std::nullopt;
    }
    const util::Json& account = body["account"];
    LoginRecord record = util::Json::object();
    record["token"] = util::json_to_text(body["token"]);
    for (const char* key : {"steamid", "name", "avatar"}) {
        const util::Json* value = util::json_find(account, key);
        record[key] = value != nullptr ? *value : util::Json(nullptr);
    }
    return record;
}

namespace {

// Two seconds in steps, ending early once cancelled.
void pause_before_poll(const CancelFlag& flag) {
    // 20 steps of 100 ms make the two seconds; the flag is read before each step.
    for (int step = 0; step < kPollSteps && !*flag; ++step) Win::Sleep(kPollStepMs);
}

}  // namespace

std::optional<std::string> new_login_state() {
    std::string bytes(24, '\0');
    auto* buffer = reinterpret_cast<std::uint8_t*>(bytes.data());
    // The second generator is called only if the first one fails.
    bool drawn = Win::BCryptGenRandom(nullptr, buffer, 24, Win::BCRYPT_USE_SYSTEM_PREFERRED_RNG) == Win::STATUS_SUCCESS ||
                 Win::SystemFunction036(buffer, 24);
    if (!drawn) return std::nullopt;
    return util::base64url_encode(bytes);
}

util::Json browser_login() {
    std::string base = auth_url();
    // Checked before the slot is touched, so a refused call leaves a login already pending alone.
    // It also keeps addresses with other schemes from reaching the shell.
    if (!is_web_address(base)) return failure("no_auth");
    auto flag = std::make_shared<std::atomic<bool>>(false);
    become_pending(flag);
    std::optional<std::string> state = new_login_state();
    if (!state) {
        leave_pending(flag);
        return failure("no_auth");
    }
    // The state is URL-safe Base64 and needs no escaping in the query.
    std::string login_page = base + "/login?state=" + *state;
    (void)Win::ShellExecute(nullptr, "open", login_page, "", "", Win::SW_SHOWNORMAL);
    const std::int64_t deadline = Win::SteadyClockNs() + kLoginDeadlineMs * 1'000'000;
    // Flag and deadline are checked between rounds only. A cancel during the pause cuts it short,
    // but the round's poll still goes out, and a confirmation it brings wins over the cancel.
    while (Win::SteadyClockNs() < deadline && !*flag) {
        pause_before_poll(flag);
        if (std::optional<LoginRecord> record = confirmed_record(net::get_text(base + "/poll?state=" + *state, kPollTimeoutMs))) {
            store_login(record);
            leave_pending(flag);
            util::Json result = auth_summary(record);
            result["ok"] = true;
            return result;
        }
    }
    leave_pending(flag);
    // A login that was cancelled as its time ran out reports "cancelled".
    return failure(*flag ? "cancelled" : "timeout");
}

void cancel_login() {
    PendingLogin& pending = pending_login();
    std::lock_guard lock(pending.mutex);
    if (pending.flag) *pending.flag = true;
}

}  // namespace auth
