/*
 * Builds the JSON that describes a project's server state and news. For the status, sources are
 * asked in turn: an A2S query, then the configured HTTP endpoint merged over it, then a plain host
 * ping if the server still does not count as online. The result is framed with the project's id
 * and address. News comes from a remote address when that yields something, otherwise from the
 * built-in items. Failed HTTP requests never surface as errors; the caller gets the fallback
 * instead.
 */
#include "launcher/game/status.h"

#include <cstdint>

#include "launcher/app/config.h"
#include "launcher/app/http.h"
#include "launcher/app/json_values.h"
#include "launcher/game/a2s_query.h"
#include "launcher/game/builtin_news.h"
#include "launcher/game/host_ping.h"
#include "platform/win/clock.h"

namespace status {
namespace {

// A server key as text; "undefined" when the key is missing.
std::string server_text(const util::Json* server, std::string_view key) {
    const util::Json* value = server != nullptr ? util::json_find(*server, key) : nullptr;
    return value != nullptr ? util::json_to_text(*value) : "undefined";
}

// A port number from the configuration: a non-negative whole number, its low 16 bits; else 0.
std::uint16_t port_from(const util::Json& value) {
    // The cast wraps larger numbers: 70000 becomes 70000 - 65536 = 4464.
    if (value.is_number_unsigned()) return static_cast<std::uint16_t>(value.get<std::uint64_t>());
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        return static_cast<std::uint16_t>(value.get<std::int64_t>());
    }
    return 0;
}

// The query port, or none when the query is off (queryPort the number 0).
std::optional<std::uint16_t> query_port(const util::Json* server) {
    const util::Json* query = server != nullptr ? util::json_find(*server, "queryPort") : nullptr;
    // A numeric 0 is tested first, so it switches the query off instead of falling through to the
    // game port below.
    if (query != nullptr && query->is_number() && *query == 0) return std::nullopt;
    if (query != nullptr && util::json_truthy(*query)) return port_from(*query);
    const util::Json* port = server != nullptr ? util::json_find(*server, "port") : nullptr;
    return port != nullptr ? port_from(*port) : std::uint16_t{0};
}

void apply_status_endpoint(const std::string& url, util::Json& status) {
    std::int64_t started = Win::SteadyClockNs();
    util::Result<util::Json> answer = net::get_text(url, kStatusTimeoutMs);
    // Whole milliseconds for the complete request; they serve as the ping only when the status has
    // none yet.
    auto took_ms = static_cast<std::uint64_t>((Win::SteadyClockNs() - started) / 1'000'000);
    if (answer) apply_status_answer(answer.value(), took_ms, status);
}

void apply_ping_fallback(const std::string& host, util::Json& status) {
    std::optional<std::uint64_t> ping = ping_host(host);
    if (!ping) return;
    // The host answers although the server was not found online, so "online" is left as it is and
    // this flag tells the two cases apart.
    status["hostOnly"] = true;
    status["ping"] = *ping;
}

// `id` first and `address` last, whatever the sources said about either.
ServerStatus framed(const util::Json* id, const util::Json& status, const std::string& address) {
    ServerStatus result = util::Json::object();
    // A project without an id still gets the key, with null as its value.
    result["id"] = id != nullptr ? *id : util::Json(nullptr);
    for (const auto& [key, value] : status.items()) {
        if (key != "id" && key != "address") result[key] = value;
    }
    result["address"] = address;
    return result;
}

}  // namespace

// Merges an endpoint's answer over what is known so far, while a measured ping and source win over
// the answer's. With a status of ping 42 and an answer of {"ping": 7, "players": 3}, the result
// has ping 42, players 3 and online true. An answer that is not an object changes nothing.
void apply_status_answer(const util::Json& answer, std::uint64_t took_ms, util::Json& status) {
    if (!answer.is_object()) return;
    const util::Json* a2s_ping = util::json_find(status, "ping");
    // Ping and source are copied before the merge, which may overwrite the values in the status
    // that the pointers lead to.
    util::Json ping = a2s_ping != nullptr ? *a2s_ping : util::Json(took_ms);
    const util::Json* a2s_source = util::json_find(status, "source");
    util::Json source = a2s_source != nullptr && util::json_truthy(*a2s_source) ? *a2s_source : util::Json("http");
    for (const auto& [key, value] : answer.items()) status[key] = value;
    const util::Json* online = util::json_find(answer, "online");
    // An endpoint that answers without saying "online", or with null there, counts as online, even
    // when the A2S query had found the server offline.
    status["online"] = online != nullptr && !online->is_null() ? *online : util::Json(true);
    status["ping"] = ping;
    status["source"] = source;
}

ServerStatus offline_status() { return util::Json::object({{"online", false}}); }

ServerStatus project_status(const config::Project& project) {
    const util::Json* server = util::json_find(project, "server");
    const std::string host = server_text(server, "ip");
    const std::string address = host + ":" + server_text(server, "port");
    const util::Json* id = util::json_find(project, "id");
    const util::Json* coming_soon = util::json_find(project, "comingSoon");
    // An announced project returns here, before any network request is made.
    if (coming_soon != nullptr && util::json_truthy(*coming_soon)) {
        return framed(id, {{"comingSoon", true}, {"online", false}}, address);
    }
    util::Json status = offline_status();
    // The query's result replaces the offline default as a whole; the default remains only when
    // the query is off.
    if (std::optional<std::uint16_t> port = query_port(server)) status = query_a2s(host, *port);
    if (std::string url = util::json_string_at(project, {"server", "statusUrl"}); !url.empty()) {
        apply_status_endpoint(url, status);
    }
    // This comes last because either source above may have set "online".
    if (!util::json_truthy(status["online"])) apply_ping_fallback(host, status);
    return framed(id, status, address);
}

ServerStatus server_status(const std::optional<std::string>& project_id) {
    return project_status(config::project(project_id));
}

std::function<ServerStatus()> status_closure(std::string project_id) {
    // The closure owns its copy of the id, so it may outlive the caller's string, and it looks the
    // project up anew on each call.
    return [id = std::move(project_id)] { return server_status(id); };
}

// Only a null answer counts as no news. An object without usable "items" gives an empty remote
// list, which keeps the built-in news from being shown.
std::optional<util::Json> remote_news(const util::Json& answer) {
    if (answer.is_null()) return std::nullopt;
    const util::Json* items = util::json_find(answer, "items");
    util::Json listed = items != nullptr && util::json_truthy(*items) ? *items : util::Json::array();
    return util::Json{{"items", std::move(listed)}, {"remote", true}};
}

util::Json project_news(const config::Project& project) {
    if (std::string url = util::json_string_at(project, {"newsUrl"}); !url.empty()) {
        util::Result<util::Json> answer = net::get_text(url, kStatusTimeoutMs);
        // A failed request and a null answer both fall through to the built-in items, as does a
        // project without a news address.
        if (std::optional<util::Json> news = answer ? remote_news(answer.value()) : std::nullopt) return *news;
    }
    return {{"items", builtin_news_items(util::json_string_at(project, {"newsFile"}))}, {"remote", false}};
}

util::Json news(const std::optional<std::string>& project_id) { return project_news(config::project(project_id)); }

// The answer replaces the stub entirely and nothing is merged, so the "stub" mark set here reaches
// the caller only when the address is empty or the request failed.
util::Json fetch_or_stub(const std::string& url, util::Json stub) {
    stub["stub"] = true;
    if (url.empty()) return stub;
    util::Result<util::Json> answer = net::get_text(url, kStatusTimeoutMs);
    return answer ? std::move(answer).value() : stub;
}

}  // namespace status
