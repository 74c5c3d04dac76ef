#pragma once
// The browser login: the launcher opens the service's login page with a fresh random state in
// the default browser and polls the service until that state is confirmed, cancelled or 300 s
// have passed. At most one login is pending: a new one cancels the one before. Every wait runs
// on the machine's steady clock.
#include <cstdint>
#include <optional>
#include <string>

#include "launcher/app/json.h"
#include "launcher/app/result.h"
#include "launcher/game/auth.h"

namespace auth {

inline constexpr std::int64_t kLoginDeadlineMs = 300000;
inline constexpr int kPollSteps = 20;
inline constexpr std::uint32_t kPollStepMs = 100;
inline constexpr int kPollTimeoutMs = 5000;

// 24 bytes of the system's cryptographic generator as URL-safe Base64 without padding (32
// characters); none when both generators fail.
std::optional<std::string> new_login_state();

// The record of a poll answer that confirms the login (an object whose `ok`, `token` and
// `account` are truthy): the token as text and the account's `steamid`, `name` and `avatar`, null
// when missing. None for any other answer, while the login is not confirmed.
std::optional<LoginRecord> confirmed_record(const util::Result<util::Json>& answer);

// The login flow: the login summary followed by "ok": true once confirmed and stored, else
// {"ok": false, "reason"} with "no_auth" (no login service with an http or https address, or no
// random state), "cancelled" or "timeout".
util::Json browser_login();

// Cancels the pending login, if any; it ends at its next check (within 100 ms).
void cancel_login();

}  // namespace auth
