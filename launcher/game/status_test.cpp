/*
 * Runs the status and news calls against a local query responder, a scripted web server and a
 * sandbox, with the project given as a JSON object or through a served configuration. The results
 * are checked by value, and by key order where the order is part of the contract. What must not be
 * asked is proved by the other side: the responder records its requests and the web server its
 * targets, so an empty record means that nothing was sent. Measured times differ from run to run,
 * so they are checked by type, compared loosely or erased first.
 */
#include "launcher/game/status.h"

#include <gtest/gtest.h>

#include "launcher/game/a2s_query.h"
#include "launcher/testing/a2s_responder.h"
#include "launcher/testing/remote_config.h"
#include "launcher/testing/sandbox.h"
#include "launcher/testing/scripted_http.h"

namespace status {
namespace {

using testing_support::A2sResponder;
using testing_support::Sandbox;
using testing_support::ScriptedHttp;
using Answers = std::vector<A2sResponder::Answer>;

// The tests look for these fields again under status keys: "Night City" as `map`, 12 as `players`
// and 64 as `maxPlayers`.
const std::string kInfo = A2sResponder::info_reply("Vantorel RP", "Night City", "cyber", "Cyberpunk RP", 12, 64);

// The keys as an array in the object's own order. Arrays compare element by element, so a check
// against it also fails when a key has moved.
util::Json keys_of(const util::Json& object) {
    util::Json keys = util::Json::array();
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Members are destroyed in reverse order of declaration, so the sandbox outlives the web server
// and the responder.
class StatusTest : public testing::Test {
protected:
    // A project on this machine: the query port answers information, unless a test says otherwise.
    util::Json project(util::Json server) {
        // Overwrites whatever `ip` the caller gave, so a test that needs another host has to build
        // its project object itself.
        server["ip"] = "127.0.0.1";
        return {{"id", "cyber"}, {"server", std::move(server)}};
    }

    Sandbox sandbox;
    ScriptedHttp http;
    // The callback ignores its arguments and gives the one information reply, so a status costs a
    // single request; the closure test counts on that.
    A2sResponder query{[](int, const std::string&) { return Answers{{kInfo}}; }};
};

// Without a statusUrl the endpoint plays no part. The two ports differ on purpose: the datagram
// goes to queryPort, while `address` shows the game port 1337.
TEST_F(StatusTest, TheQueryPortAloneGivesTheA2sStatusBetweenIdAndAddress) {
    util::Json status = project_status(project({{"port", 1337}, {"queryPort", query.port()}}));
    EXPECT_EQ(keys_of(status), util::Json({"id", "online", "ping", "name", "map", "game", "players", "maxPlayers",
                                           "source", "address"}));
    EXPECT_EQ(status["id"], "cyber");
    EXPECT_EQ(status["online"], true);
    EXPECT_EQ(status["map"], "Night City");
    EXPECT_EQ(status["address"], "127.0.0.1:1337");
}

// A missing or false queryPort falls back to `port`, but a 0 counts as a choice and turns the
// query off.
TEST_F(StatusTest, TheQueryPortIsChosenFromQueryPortThenPort) {
    struct Case {
        const char* what;
        util::Json server;
        bool queried;
    };
    // In the rows that expect no query, `port` is the responder's live port, so a wrong fallback
    // would show up as a request. In the last row `port` is 1 and only the low 16 bits can reach
    // the responder: for port 27015 the value is 65536 + 27015 = 92551, which cut to 16 bits is
    // 27015 again.
    const Case cases[] = {
        {"queryPort", {{"port", 1}, {"queryPort", query.port()}}, true},
        {"queryPort missing: port", {{"port", query.port()}}, true},
        {"queryPort false: port", {{"port", query.port()}, {"queryPort", false}}, true},
        {"queryPort 0: no query", {{"port", query.port()}, {"queryPort", 0}}, false},
        {"queryPort 0.0: no query", {{"port", query.port()}, {"queryPort", 0.0}}, false},
        {"queryPort a text: port 0", {{"port", query.port()}, {"queryPort", "27015"}}, false},
        {"queryPort negative: port 0", {{"port", query.port()}, {"queryPort", -5}}, false},
        {"queryPort above 16 bits: its low bits", {{"port", 1}, {"queryPort", 65536 + query.port()}}, true},
    };
    for (const Case& c : cases) {
        // The responder serves the whole table and its record keeps growing, so a case is judged
        // by the growth and not by the total.
        size_t before = query.requests().size();
        util::Json status = project_status(project(c.server));
        // With no endpoint configured, only an answer from the query port brings a `source`; the
        // ping fallback sets none.
        EXPECT_EQ(status.contains("source"), c.queried) << c.what;
        EXPECT_EQ(query.requests().size() > before, c.queried) << c.what;
    }
}

// The query port and the endpoint would both answer here, so their empty records show that
// `comingSoon` stops the status before either is asked.
TEST_F(StatusTest, AComingSoonProjectIsNotQueried) {
    util::Json soon = project({{"port", query.port()}, {"queryPort", query.port()}, {"statusUrl", http.url("/status")}});
    soon["comingSoon"] = true;
    util::Json status = project_status(soon);
    // Comparing the text pins the order of the keys and rules out extra ones such as `ping` or
    // `source`.
    EXPECT_EQ(status.dump(), R"({"id":"cyber","comingSoon":true,"online":false,"address":"127.0.0.1:)" +
                                 std::to_string(query.port()) + "\"}");
    EXPECT_TRUE(query.requests().empty());
    EXPECT_TRUE(http.targets().empty());
}

// `port` is the live responder, so a queryPort of 0 must not fall back to it. With no ping from
// the query port, the time the endpoint took is used.
TEST_F(StatusTest, TheBuiltInShapeSendsNoDatagramAndTimesTheEndpoint) {
    http.answer("/status", R"({"players":3,"maxPlayers":500})");
    util::Json status = project_status(project({{"port", query.port()}, {"queryPort", 0}, {"statusUrl", http.url("/status")}}));
    EXPECT_TRUE(query.requests().empty());
    // `online` stands ahead of the endpoint's keys although the answer lacks it, and `ping` and
    // `source` follow them.
    EXPECT_EQ(keys_of(status), util::Json({"id", "online", "players", "maxPlayers", "ping", "source", "address"}));
    EXPECT_EQ(status["online"], true);  // an answer without `online` counts as online
    EXPECT_EQ(status["source"], "http");
    EXPECT_TRUE(status["ping"].is_number_unsigned());
}

// The answer tries to replace `id`, `ping`, `source` and `address`, which must hold, along with
// `name` and `players`, which it may replace. `queue` shows that an unknown key passes through.
TEST_F(StatusTest, EndpointKeysGoOverTheA2sOnesButNotItsPingSourceIdOrAddress) {
    http.answer("/status", R"({"id":"other","name":"From the endpoint","players":40,"ping":999,"source":"web",)"
                           R"("address":"10.0.0.1:1","queue":2})");
    util::Json status = project_status(project({{"port", 1337}, {"queryPort", query.port()}, {"statusUrl", http.url("/status")}}));
    EXPECT_EQ(status["id"], "cyber");
    EXPECT_EQ(status["name"], "From the endpoint");
    EXPECT_EQ(status["players"], 40);
    // The answer has no `maxPlayers`, so the 64 from the query port survives the merge.
    EXPECT_EQ(status["maxPlayers"], 64);
    EXPECT_NE(status["ping"], 999);
    EXPECT_EQ(status["source"], "a2s");
    EXPECT_EQ(status["queue"], 2);
    EXPECT_EQ(keys_of(status).front(), "id");
    EXPECT_EQ(keys_of(status).back(), "address");
    EXPECT_EQ(status["address"], "127.0.0.1:1337");
}

// The ping runs only while the status is still offline after the endpoint, and it never turns
// `online` to true: `hostOnly` says that the machine answers but the game server does not.
TEST_F(StatusTest, AnOfflineEndpointOrNoAnswerLeadsToThePingOfTheHost) {
    struct Case {
        const char* what;
        std::string body;
        int code;
        util::Json expected;  // without id and address
    };
    // In the first row the endpoint's `source` and `note` stay, while the ping's 1 replaces the
    // measured time. The last row is a successful answer, but as an array it changes nothing, so
    // the result equals that of the failed endpoint.
    const Case cases[] = {
        {"online false", R"({"online":false,"note":"maintenance"})", 200,
         {{"online", false}, {"note", "maintenance"}, {"ping", 1}, {"source", "http"}, {"hostOnly", true}}},
        {"online null counts as online", R"({"online":null})", 200, {{"online", true}, {"source", "http"}}},
        {"failed endpoint", "{}", 500, {{"online", false}, {"hostOnly", true}, {"ping", 1}}},
        {"no object", "[1,2]", 200, {{"online", false}, {"hostOnly", true}, {"ping", 1}}},
    };
    for (const Case& c : cases) {
        http.answer("/status", c.body, c.code);
        util::Json status = project_status(project({{"port", 1}, {"queryPort", 0}, {"statusUrl", http.url("/status")}}));
        status.erase("id");
        status.erase("address");
        if (c.expected["online"] == true) status.erase("ping");  // the endpoint's measured time
        EXPECT_EQ(status, c.expected) << c.what;
    }
}

// The hosts are an address from the range reserved for documentation, a text that a ping command
// would read as an option, and a name under the reserved top-level domain "invalid". None may add
// `ping` or `hostOnly`.
TEST_F(StatusTest, ASilentHostOrABadHostTextGivesOfflineAlone) {
    for (const char* host : {"192.0.2.1", "-t", "game.vantorel.invalid"}) {
        util::Json server = {{"ip", host}, {"port", 1}, {"queryPort", 0}};
        util::Json status = project_status({{"id", "cyber"}, {"server", server}});
        EXPECT_EQ(status, util::Json({{"id", "cyber"}, {"online", false}, {"address", std::string(host) + ":1"}})) << host;
    }
    // An empty project still gives a full status: a null `id`, and "undefined" for both missing
    // halves of the address.
    util::Json nothing = project_status(util::Json::object());
    EXPECT_EQ(nothing, util::Json({{"id", nullptr}, {"online", false}, {"address", "undefined:undefined"}}));
}

TEST_F(StatusTest, TheClosureAsksTheConfiguredProjectEachTime) {
    testing_support::use_remote_config(http, {{"projects", {{{"id", "cyber"}, {"server", {{"ip", "127.0.0.1"},
                                                                                           {"port", query.port()},
                                                                                           {"queryPort", query.port()},
                                                                                           {"statusUrl", ""}}}}}}});
    std::function<ServerStatus()> closure = status_closure("cyber");
    EXPECT_EQ(closure()["name"], "Vantorel RP");
    EXPECT_EQ(closure()["players"], 12);
    // Two calls make two requests, so the closure keeps no earlier answer.
    EXPECT_EQ(query.requests().size(), 2u);
    util::Json direct = server_status("cyber");
    util::Json bound = closure();
    // The ping is measured anew in each call and may differ, so it is left out of the comparison.
    direct.erase("ping");
    bound.erase("ping");
    EXPECT_EQ(direct, bound);
    EXPECT_EQ(offline_status(), util::Json({{"online", false}}));
}

// Only a failure or a null answer leads to the built-in news; a 7 counts as an answer and gives an
// empty remote list.
TEST_F(StatusTest, NewsComeFromTheEndpointElseTheBuiltInFile) {
    const util::Json builtin = util::Json::parse(R"([{"id":"cyber-hello","type":"news","date":"2026-11-08",
        "title":{"ru":"Vantorel Vovezazid ER в разработке","en":"Vantorel Cyberpunk in development"},
        "summary":{"ru":"Ролевой сервер на своём мультиплеере для Cyberpunk 2077. Нужна игра версии 2.5 с Phantom Liberty.",
                   "en":"Our own Cyberpunk 2077 multiplayer. Requires game 2.5 with Phantom Liberty."}}])");
    // The outer braces make this an array holding one object, the shape `items` has.
    const util::Json remote_items = {{{"id", "n1"}, {"type", "patch"}}};
    struct Case {
        const char* what;
        std::string body;
        int code;
        std::string news_file;
        util::Json expected;
    };
    // The rows with 503 test the lookup of the built-in file: "news/cyber.json", "news\cyber.json"
    // and "cyber.json" reach the same items, and a name without built-in news gives an empty list,
    // not an error.
    const Case cases[] = {
        {"items", R"({"items":[{"id":"n1","type":"patch"}]})", 200, "news/cyber.json", {{"items", remote_items}, {"remote", true}}},
        {"an empty object", "{}", 200, "news/cyber.json", {{"items", util::Json::array()}, {"remote", true}}},
        {"a number", "7", 200, "news/cyber.json", {{"items", util::Json::array()}, {"remote", true}}},
        {"null", "null", 200, "news/cyber.json", {{"items", builtin}, {"remote", false}}},
        {"failure", "{}", 503, "news/cyber.json", {{"items", builtin}, {"remote", false}}},
        {"backslash", "{}", 503, "news\\cyber.json", {{"items", builtin}, {"remote", false}}},
        {"bare name", "{}", 503, "cyber.json", {{"items", builtin}, {"remote", false}}},
        {"another file", "{}", 503, "news/other.json", {{"items", util::Json::array()}, {"remote", false}}},
        {"no file", "{}", 503, "", {{"items", util::Json::array()}, {"remote", false}}},
    };
    for (const Case& c : cases) {
        http.answer("/news.json", c.body, c.code);
        util::Json project = {{"id", "cyber"}, {"newsUrl", http.url("/news.json")}, {"newsFile", c.news_file}};
        EXPECT_EQ(project_news(project), c.expected) << c.what;
    }
    // A project without a newsUrl goes to the built-in news as well.
    EXPECT_EQ(project_news({{"newsFile", "news/cyber.json"}}), util::Json({{"items", builtin}, {"remote", false}}));
}

// An answer is handed on as it is, even a bare number, and gets no `stub` mark.
TEST_F(StatusTest, FetchOrStubGivesTheAnswerOrTheMarkedStub) {
    http.answer("/stats", "42");
    http.answer("/broken", "{}", 500);
    const util::Json stub = {{"hours", nullptr}};
    const util::Json marked = {{"hours", nullptr}, {"stub", true}};
    EXPECT_EQ(fetch_or_stub("", stub), marked);
    EXPECT_EQ(fetch_or_stub(http.url("/broken"), stub), marked);
    EXPECT_EQ(fetch_or_stub(http.url("/stats"), stub), 42);
    // The empty address left no request, and the failed one was asked once, without a second try.
    EXPECT_EQ(http.targets(), std::vector<std::string>({"/broken", "/stats"}));
}

}  // namespace
}  // namespace status
