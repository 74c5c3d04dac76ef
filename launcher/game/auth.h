#pragma once
// The player's login: the stored record, its summary for the pages, the profile of the top bar
// and logging out. The record lives under "auth" in settings.json with its token sealed
// (login_token.h); the token reaches only the login service's profile request and the game's
// command line, never a page, a log line or an error text.
#include <optional>
#include <string>

#include "launcher/app/json.h"

namespace auth {

inline constexpr int kAuthTimeoutMs = 5000;

// {"token", "steamid", "name", "avatar"} in this order; the token as text.
using LoginRecord = util::Json;

// authUrl of the configuration without trailing "/"; empty when unset.
std::string auth_url();

// The one reader of the stored record, with its token opened. A plain token of an earlier
// launcher is sealed in the file now. A token that cannot be opened reads as empty (logged out).
// None when no record is stored.
std::optional<LoginRecord> load_login();

// Stores the record with its token sealed, or removes the stored one when given none. A token
// that cannot be sealed is not stored at all. Failures are logged and otherwise ignored.
void store_login(const std::optional<LoginRecord>& record);

// {"loggedIn": false}, or {"loggedIn": true, "steamid", "name", "avatar"} (avatar "" when not
// truthy).
util::Json auth_summary(const std::optional<LoginRecord>& record);

// The top bar's profile: the profile endpoint's details (or their stub), the login summary set
// over them, and the shown name and picture. Checks a stored token with the login service: 401
// removes it ("expired"), a valid answer refreshes the record, anything else keeps it.
util::Json profile();

// Removes the stored login; {"loggedIn": false}.
util::Json logout();

}  // namespace auth
