/*
 * Drives the remote configuration through real requests to a loopback server. A test points
 * VANTOREL_REMOTE_CONFIG_URL at the server, sets the next answer with serve() and calls
 * fetch_remote_config(); load_config(), project() and the page views then show the outcome. The
 * fetched overlay sits in a cache that outlives a test, so a test that reads the configuration
 * fetches its own overlay first. The last test needs no server and covers reading JSON from a
 * file.
 */
#include "launcher/app/config.h"

#include <gtest/gtest.h>

#include <atomic>

#include "launcher/app/settings.h"
#include "launcher/testing/loopback_http.h"
#include "launcher/testing/sandbox.h"

namespace config {
namespace {

using testing_support::LoopbackHttp;
using testing_support::Sandbox;

// Serves the remote overlay; each test says what the next answer is.
class RemoteConfigTest : public testing::Test {
protected:
    // Cleared on both sides, so neither the surrounding environment nor an earlier test decides
    // the address.
    void SetUp() override { unsetenv("VANTOREL_REMOTE_CONFIG_URL"); }
    void TearDown() override { unsetenv("VANTOREL_REMOTE_CONFIG_URL"); }

    void serve(std::string body, int status = 200) {
        // The handler reads body and status under the same lock, so a request never gets the body
        // of one answer with the status of another.
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        status_ = status;
    }

    Sandbox sandbox;
    // Atomic because the handler counts before it takes the mutex, while the test reads the count
    // without it.
    std::atomic<int> requests{0};
    std::mutex mutex_;
    std::string body_;
    int status_ = 200;
    // Declared last: members are built in order and destroyed in reverse, so the fields that the
    // handler reaches through `this` outlive the server.
    LoopbackHttp http{[this](httplib::Server& server, const LoopbackHttp&) {
        server.Get("/remote.json", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            std::lock_guard lock(mutex_);
            res.status = status_;
            res.set_content(body_, "application/octet-stream");
        });
    }};
};

TEST_F(RemoteConfigTest, TheBuiltInDefaultFetchesNothing) {
    fetch_remote_config();
    EXPECT_EQ(remote_config_url(), "");
    EXPECT_EQ(requests, 0);
}

// One process-wide cache: the steps run in order in one test.
TEST_F(RemoteConfigTest, TheOverlayIsMergedAndKeptAcrossFailures) {
    setenv("VANTOREL_REMOTE_CONFIG_URL", http.url("/remote.json").c_str(), 1);
    serve(R"({"brand":"Remote","projects":[{"id":"cyber","server":{"port":9000}},{"id":"second"}]})");
    fetch_remote_config();
    ASSERT_EQ(requests, 1);
    Config config = load_config();
    EXPECT_EQ(config["brand"], "Remote");
    EXPECT_EQ(config["projects"][0]["server"]["port"], 9000);
    EXPECT_EQ(config["projects"][1]["id"], "second");

    serve("not json");
    fetch_remote_config();
    // The body is valid JSON, so here the status alone makes the fetch fail; had it been taken,
    // the brand would be the default again.
    serve("{}", 500);
    fetch_remote_config();
    EXPECT_EQ(load_config()["brand"], "Remote");  // failures keep the last overlay

    serve("[\"no object\"]");
    fetch_remote_config();
    EXPECT_EQ(load_config(), default_config_text());  // cached, but ignored by the merge

    // Outside test mode the variable has no effect.
    unsetenv("VANTOREL_TEST_ROOT");
    EXPECT_EQ(remote_config_url(), "");
    setenv("VANTOREL_TEST_ROOT", sandbox.root_text().c_str(), 1);
}

TEST_F(RemoteConfigTest, ProjectsAreFoundByIdThenDefaultThenFirst) {
    setenv("VANTOREL_REMOTE_CONFIG_URL", http.url("/remote.json").c_str(), 1);
    serve(R"({"projects":[{"id":"cyber","disabled":true},{"id":"b"},{"id":"c"}]})");
    fetch_remote_config();
    EXPECT_EQ(project("c")["id"], "c");
    EXPECT_EQ(project("missing")["id"], "b");  // default "cyber" is gone: the first one
    EXPECT_EQ(project(std::nullopt)["id"], "b");
    EXPECT_EQ(projects().size(), 2u);
    EXPECT_EQ(project_id(project("c")), "c");
    // A project without an id gives the text "null", not an empty string.
    EXPECT_EQ(project_id(util::Json::object()), "null");

    serve(R"({"defaultProject":"c","projects":[{"id":"cyber","disabled":true},{"id":"b"},{"id":"c"}]})");
    fetch_remote_config();
    EXPECT_EQ(project("missing")["id"], "c");

    serve(R"({"projects":[{"id":"cyber","disabled":true}]})");
    fetch_remote_config();
    // With no project left there is nothing to fall back on, so the lookup gives null.
    EXPECT_EQ(project("cyber"), nullptr);
    EXPECT_EQ(projects(), util::Json::array());
}

TEST_F(RemoteConfigTest, ThePagesViewsComeFromTheEffectiveConfiguration) {
    setenv("VANTOREL_REMOTE_CONFIG_URL", http.url("/remote.json").c_str(), 1);
    serve(R"({"defaultProject":"second","projects":[{"id":"second","name":"Two"}]})");
    fetch_remote_config();
    util::Json view = public_config();
    EXPECT_EQ(view["defaultProject"], "second");
    EXPECT_EQ(view["projects"].size(), 2u);
    EXPECT_EQ(settings_for_ui()["project"], "second");
}

TEST(ReadJsonFile, RefusesWhatIsNotOneCleanJsonValue) {
    Sandbox sandbox;
    Sandbox::write(sandbox.at("ok.json"), R"({"a":1})");
    Sandbox::write(sandbox.at("bom.json"), "\xEF\xBB\xBF{\"a\":1}");
    Sandbox::write(sandbox.at("broken.json"), "{\"a\":");
    EXPECT_EQ(read_json_file(sandbox.root_text() + "\\ok.json"), util::Json::parse(R"({"a":1})"));
    // Valid JSON behind a UTF-8 byte order mark is refused, with the same nullopt as a broken or
    // missing file.
    EXPECT_EQ(read_json_file(sandbox.root_text() + "\\bom.json"), std::nullopt);
    EXPECT_EQ(read_json_file(sandbox.root_text() + "\\broken.json"), std::nullopt);
    EXPECT_EQ(read_json_file(sandbox.root_text() + "\\missing.json"), std::nullopt);
}

}  // namespace
}  // namespace config
