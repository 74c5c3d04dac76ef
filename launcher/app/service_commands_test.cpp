/*
 * Invokes the service commands by name with JSON arguments and checks both directions: which call
 * reaches the scripted services, and which value comes back. Each test sets its configuration and
 * answers first, because the command reads them while it runs. Most commands must pass a value
 * through untouched; server_all and stats have tests of their own for the fan-out and the address
 * they build.
 */
#include <gtest/gtest.h>

#include "launcher/app/command_fixture.h"

namespace {

using testing_support::CommandTest;
using testing_support::Gate;
using util::Json;

using ServiceCommands = CommandTest;

// Every worker is started before any is waited for: all three meet at the gate at once.
TEST_F(ServiceCommands, ServerAllQueriesEveryProjectSideBySideInOrder) {
    configure(R"({"projects":[{"id":"cyber","disabled":true},{"id":"a"},{"id":"b"},{"id":"c"}]})");
    auto gate = std::make_shared<Gate>();
    for (const char* id : {"a", "b", "c"}) {
        services.hold(std::string("server_status ") + id, gate);
    }
    services.answer("server_status a", Json::parse(R"({"id":"a","online":true})"));
    // A failed query becomes null in its own place; it neither fails the command nor shifts the
    // other answers.
    services.fail("server_status b", "no route");
    services.answer("server_status c", Json::parse(R"({"id":"c","online":false})"));

    // Invoked without waiting for the answer, since this thread has to open the gate that the
    // workers are held at.
    auto answer = app.invoke_json("main", "server_all", "{}");
    // Queries made one after another would stop at the first, leave one waiter and fail here.
    ASSERT_TRUE(gate->wait_for_waiters(3));
    EXPECT_FALSE(answer->answered());
    gate->open();
    std::optional<WebView::Answer> done = answer->wait();
    ASSERT_TRUE(done);
    ASSERT_TRUE(done->resolved) << done->text;
    EXPECT_EQ(done->text, R"([{"id":"a","online":true},null,{"id":"c","online":false}])");
}

TEST_F(ServiceCommands, ServerAllOfNoProjectsIsEmpty) {
    configure(R"({"projects":[{"id":"cyber","disabled":true}]})");
    EXPECT_EQ(value("server_all"), Json::array());
    EXPECT_TRUE(services.calls_of("server_status").empty());
}

TEST_F(ServiceCommands, StatsWithoutAnAddressIsTheStubAtOnce) {
    configure(R"({"statsUrl":""})");
    // stats_body supplies only the three null keys; the "stub" flag is added behind fetch_or_stub,
    // which is called even with an empty address.
    EXPECT_EQ(value("stats").dump(), R"({"hours":null,"level":null,"rank":null,"stub":true})");
    EXPECT_EQ(services.calls_of("fetch_or_stub"), std::vector<std::string>{""});
}

TEST_F(ServiceCommands, StatsPutsTheEncodedProjectIdIntoEveryPlaceholder) {
    // Unencoded, the "/" in this id would add a path segment and the "&" a query parameter. The
    // placeholder stands twice, so that replacing only the first would show.
    configure(R"({"statsUrl":"https://stats.invalid/{project}/x?p={project}",)"
              R"("projects":[{"id":"cyber","disabled":true},{"id":"a b&c=d/e"}]})");
    services.answer("fetch_or_stub", 42);
    EXPECT_EQ(value("stats", R"({"id":"a b&c=d/e"})"), 42);
    EXPECT_EQ(services.calls_of("fetch_or_stub"),
              std::vector<std::string>{"https://stats.invalid/a%20b%26c%3Dd%2Fe/x?p=a%20b%26c%3Dd%2Fe"});
}

TEST_F(ServiceCommands, PassThroughsAnswerTheServicesValueUnchanged) {
    // `argument` is what the services record: the project id, "-" for a missing id, or an empty
    // text for a method that takes none.
    struct Row {
        const char* command;
        const char* args;
        const char* method;
        const char* argument;
    };
    const Row rows[] = {
        {"game_detect", R"({"id":"cyber"})", "game_detect", "cyber"},
        {"game_launch", "{}", "game_launch", "-"},
        {"game_readiness", R"({"id":"x"})", "game_readiness", "x"},
        {"server_status", R"({"id":"cyber"})", "server_status", "cyber"},
        {"news", R"({"id":"cyber"})", "news", "cyber"},
        {"profile", "{}", "profile", ""},
        {"auth_login", "{}", "auth_login", ""},
        {"auth_logout", "{}", "auth_logout", ""},
        {"update_check", "{}", "update_check", ""},
        {"update_install", "{}", "update_install", ""},
        {"sfx_game", "{}", "sfx_game", ""},
    };
    for (const Row& row : rows) {
        // The method's name in the answer exposes a command wired to the wrong service, and "b"
        // before "a" exposes a reordering of keys.
        Json answer = Json::parse(std::string(R"({"from":")") + row.method + R"(","keys":[1,{"b":2,"a":1}]})");
        services.answer(row.method, answer);
        EXPECT_EQ(value(row.command, row.args).dump(), answer.dump()) << row.command;
        EXPECT_EQ(services.calls_of(row.method).back(), row.argument) << row.command;
    }
    // This service returns a plain bool, so it cannot take the table's object as its answer.
    services.answer("game_running", true);
    EXPECT_EQ(value("game_running", R"({"id":"cyber"})"), true);
}

}  // namespace
