#pragma once
// Server status and news for the main window, the self-test and the Discord presence. Nothing
// fails: every failure gives a result (offline, the built-in news, a stub). Each call reads the
// configuration afresh and keeps nothing between calls.
#include <cstdint>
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

// The status endpoint's answer over the status so far: an answer that is no object changes
// nothing; an object's keys are set over the status, `online` is the answer's when it is not null
// (else true), and `ping` and `source` stay the query port's (else `took_ms` and "http").
void apply_status_answer(const util::Json& answer, std::uint64_t took_ms, util::Json& status);

// The status of a server whose query failed: {"online": false}.
ServerStatus offline_status();

// {"items": [...], "remote": bool}: the news endpoint's items when it answers with any value but
// null, else the built-in news that the project's newsFile names.
util::Json news(const std::optional<std::string>& project_id);
util::Json project_news(const config::Project& project);

// The news endpoint's answer as news, {"items": its `items` when truthy, else [], "remote": true};
// none for a null answer, which leaves the built-in news.
std::optional<util::Json> remote_news(const util::Json& answer);

// The answer of the address (6 s), else the stub with "stub": true; an empty address gives the
// stub at once.
util::Json fetch_or_stub(const std::string& url, util::Json stub);

}  // namespace status
