/*
 * Keeps the login record in the settings file and turns it into what the pages show. profile()
 * merges the fetched details with login_summary(), which loads the record, opens its token and, if
 * a service address is configured, has checked_summary() ask the service. Reading is therefore not
 * free of writes: loading can seal a plain token, and the check can refresh or remove the record.
 * Tokens are plain in a LoginRecord in memory, and store_login seals a copy on the way to the
 * file.
 */
#include "launcher/game/auth.h"

#include "launcher/app/config.h"
#include "launcher/app/encodings.h"
#include "launcher/app/http.h"
#include "launcher/app/json_values.h"
#include "launcher/app/settings.h"
#include "launcher/game/launcher_log.h"
#include "launcher/game/login_token.h"
#include "launcher/game/status.h"

namespace auth {
namespace {

const util::Json* field(const util::Json& object, std::string_view key) { return util::json_find(object, key); }

// A missing key and a stored null look the same to the caller.
util::Json field_or_null(const util::Json& object, std::string_view key) {
    const util::Json* value = field(object, key);
    return value != nullptr ? *value : util::Json(nullptr);
}

// Seals a plain stored token in the file, unless someone replaced the record meanwhile.
void protect_stored_plain_token(const std::string& plain) {
    std::optional<std::string> sealed = protect_token(plain);
    if (!sealed) {
        game::launcher_log("the stored login could not be protected");
        return;
    }
    util::Status saved = config::update_settings([&](config::Settings& settings) {
        // Tested with contains() first, since indexing a missing key would add an "auth" entry to
        // the settings.
        util::Json* stored = settings.contains("auth") ? &settings["auth"] : nullptr;
        // The settings are compared again inside the update: if a new login was stored since the
        // token was read, it differs from the plain text and stays untouched.
        if (stored != nullptr && stored->is_object() && stored->value("token", util::Json()) == plain) {
            (*stored)["token"] = *sealed;
        }
    });
    if (!saved) game::launcher_log("the stored login could not be protected: " + saved.error());
}

// The token of a stored record as text, opened; empty when it cannot be.
std::string opened_token(const util::Json& stored) {
    if (!stored.is_string()) return stored.is_null() ? std::string() : util::json_to_text(stored);
    std::optional<std::string> token = unprotect_token(stored.get<std::string>());
    if (!token) {
        game::launcher_log("the stored login could not be opened; log in again");
        return "";
    }
    // A plain token passes through unprotect_token unchanged and is recognised here by its missing
    // protection. An empty one is not worth a write.
    if (!is_protected_token(stored.get<std::string>()) && !token->empty()) protect_stored_plain_token(*token);
    return *token;
}

// Checks the stored login with the service; the summary that the profile shows.
util::Json checked_summary(const LoginRecord& record, const std::string& base) {
    std::string token = util::json_to_text(field_or_null(record, "token"));
    util::Result<util::Json> answer = net::get_text(base + "/me?token=" + util::url_encode(token), kAuthTimeoutMs);
    // The status is recognised by the error's text, so this depends on net::get_text putting "HTTP
    // 401" into its message.
    if (!answer && answer.error().find("HTTP 401") != std::string::npos) {
        store_login(std::nullopt);
        return {{"loggedIn", false}, {"expired", true}};
    }
    const util::Json* ok = answer ? field(answer.value(), "ok") : nullptr;
    if (ok == nullptr || !answer.value().is_object() || !util::json_truthy(*ok)) return auth_summary(record);
    // The copy carries the token over, which the answer is not asked for. The three fields are
    // replaced even when the answer lacks them; they become null then.
    LoginRecord refreshed = record;
    for (const char* key : {"steamid", "name", "avatar"}) refreshed[key] = field_or_null(answer.value(), key);
    store_login(refreshed);
    util::Json summary = auth_summary(refreshed);
    const util::Json* banned = field(answer.value(), "banned");
    // Added to the summary after storing, so the ban is never saved and has to come from a fresh
    // answer each time.
    summary["banned"] = banned != nullptr && util::json_truthy(*banned);
    return summary;
}

util::Json login_summary() {
    std::optional<LoginRecord> record = load_login();
    // load_login always sets "token", and an empty text is not truthy, so a record whose token
    // could not be opened counts as logged out while it stays in the file.
    if (!record || !util::json_truthy((*record)["token"])) return {{"loggedIn", false}};
    std::string base = auth_url();
    return base.empty() ? auth_summary(record) : checked_summary(*record, base);
}

}  // namespace

std::string auth_url() {
    std::string url = util::json_string_at(config::load_config(), {"authUrl"});
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::optional<LoginRecord> load_login() {
    config::Settings settings = config::load_settings();
    const util::Json* stored = field(settings, "auth");
    if (stored == nullptr || !stored->is_object()) return std::nullopt;
    LoginRecord record = *stored;
    record["token"] = opened_token(field_or_null(*stored, "token"));
    return record;
}

void store_login(const std::optional<LoginRecord>& record) {
    // Sealing works on a copy, so the caller's record keeps its plain token.
    std::optional<LoginRecord> sealed = record;
    if (sealed && sealed->contains("token") && (*sealed)["token"].is_string()) {
        std::optional<std::string> token = protect_token((*sealed)["token"].get<std::string>());
        // Returning before the update leaves a previously stored record as it was.
        if (!token) {
            game::launcher_log("the login could not be protected and was not stored");
            return;
        }
        (*sealed)["token"] = *token;
    }
    util::Status saved = config::update_settings([&](config::Settings& settings) {
        if (sealed) {
            settings["auth"] = *sealed;
        } else {
            settings.erase("auth");
        }
    });
    if (!saved) game::launcher_log("the login could not be saved: " + saved.error());
}

util::Json auth_summary(const std::optional<LoginRecord>& record) {
    if (!record) return {{"loggedIn", false}};
    // The summary is built from chosen fields instead of a copy of the record, which keeps the
    // token out of it.
    util::Json summary = util::Json::object();
    summary["loggedIn"] = true;
    summary["steamid"] = field_or_null(*record, "steamid");
    summary["name"] = field_or_null(*record, "name");
    const util::Json* avatar = field(*record, "avatar");
    summary["avatar"] = avatar != nullptr && util::json_truthy(*avatar) ? *avatar : util::Json("");
    return summary;
}

util::Json profile() {
    util::Json stub = {{"name", ""}, {"vplus", false}, {"avatar", ""}, {"playing", nullptr}};
    util::Json details = status::fetch_or_stub(util::json_string_at(config::load_config(), {"profileUrl"}), stub);
    util::Json result = details.is_object() ? details : util::Json::object();
    const util::Json* details_avatar = field(result, "avatar");
    // Noted before the loop below overwrites "avatar" with the login's value, which may be empty.
    util::Json noted_avatar = details_avatar != nullptr ? *details_avatar : util::Json("");
    util::Json summary = login_summary();
    // Summary keys win over equal ones of the details; others, such as "vplus" and "playing",
    // stay. This also carries "expired" and "banned" to the page.
    for (const auto& [key, value] : summary.items()) result[key] = value;
    // The details may name a player although nobody is logged in, so both fields are cleared.
    if (!util::json_truthy(summary["loggedIn"])) {
        result["name"] = "";
        result["avatar"] = "";
        return result;
    }
    result["name"] = summary["name"];
    // With an empty login avatar and "a.png" in the details, the page gets "a.png".
    result["avatar"] = util::json_truthy(summary["avatar"]) ? summary["avatar"] : noted_avatar;
    return result;
}

util::Json logout() {
    store_login(std::nullopt);
    return {{"loggedIn", false}};
}

}  // namespace auth
