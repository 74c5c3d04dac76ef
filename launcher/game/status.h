#pragma once
// Server status and news for the main window, the self-test and the Discord presence. Nothing
// fails: every failure gives a result (offline, the built-in news, a stub). Each call reads the
// configuration afresh and keeps nothing between calls.
#include <functional>
#include <optional>
#include <string>

#include "launcher/app/config_defaults.h"
#include "launcher/app/json.h"

namespace status {

inline constexpr int kStatusTimeoutMs = 6000;

using ServerStatus = util::Json;

// The status of the project's game server (config::project's choice of project): `id` first,
// then what the server's query port, the status endpoint and the ping fallback reported, and
// `address` ("ip:port") last. A coming-soon project is not queried. Blocks for up to about 2.5 s
// (query port), 6 s (status endpoint) and 10 s (ping) in turn.
ServerStatus server_status(const std::optional<std::string>& project_id);

// The same for a project object at hand.
ServerStatus project_status(const config::Project& project);

// server_status bound to one project id, for a caller that asks again later (the presence).
std::function<ServerStatus()> status_closure(std::string project_id);

// The status of a server whose query failed: {"online": false}.
ServerStatus offline_status();

// {"items": [...], "remote": bool}: the news endpoint's items when it answers with any value but
// null, else the built-in news that the project's newsFile names.
util::Json news(const std::optional<std::string>& project_id);
util::Json project_news(const config::Project& project);

// The answer of the address (6 s), else the stub with "stub": true; an empty address gives the
// stub at once.
util::Json fetch_or_stub(const std::string& url, util::Json stub);

}  // namespace status
