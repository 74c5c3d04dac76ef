// launcher_online started as a separate program from its own folder, in test mode, with the
// service's endpoints, the game server's query port and the Discord client on this machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "launcher/app/processes.h"
#include "launcher/app/settings.h"
#include "launcher/game/auth.h"
#include "launcher/game/login_token.h"
#include "launcher/testing/a2s_responder.h"
#include "launcher/testing/discord_peer.h"
#include "launcher/testing/sandbox.h"
#include "launcher/testing/scripted_http.h"
#include "platform/win/processes.h"

namespace {

namespace fs = std::filesystem;
using testing_support::A2sResponder;
using testing_support::FakeDiscordClient;
using testing_support::Sandbox;
using testing_support::ScriptedHttp;
using Answers = std::vector<A2sResponder::Answer>;

const util::Json kAccount = {{"steamid", "76561198000000002"}, {"name", "Игрок"}, {"avatar", "https://cdn.invalid/a.png"}};
constexpr const char* kToken = "driver-token-7f3a";

// Each test gets its own sandbox, HTTP endpoints and query responder, and then starts the real
// program as a child process. Members are built in declaration order, so install_ has to stay
// below sandbox_, and both servers already have their ports when SetUp writes the config.
class OnlineDriverTest : public testing::Test {
protected:
    void SetUp() override {
        http_.answer("/status", R"({"players":20,"note":"from the endpoint"})");
        http_.answer("/news.json", R"({"items":[{"id":"remote-1","type":"event"}]})");
        http_.answer("/profile", R"({"vplus":true})");
        // The poll confirms the login only once the sandbox's shell log holds a login address with
        // the same state. A driver that polls without opening its page, or with another state,
        // keeps getting ok:false.
        http_.on("/auth/poll", [this](const httplib::Request& request, httplib::Response& response) {
            bool opened = opened_addresses().find("/login?state=" + request.get_param_value("state")) != std::string::npos;
            util::Json answer = opened ? util::Json{{"ok", true}, {"token", kToken}, {"account", kAccount}}
                                       : util::Json{{"ok", false}};
            response.set_content(answer.dump(), "application/json");
        });
        // httplib runs handlers on its own threads, so the token list is shared with the test
        // under mutex_. The body says ok:true even when me_status_ is 401, so only the HTTP status
        // can tell the driver that the token expired.
        http_.on("/auth/me", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            tokens_seen_.push_back(request.get_param_value("token"));
            response.status = me_status_;
            response.set_content(R"({"ok":true,"steamid":"76561198000000002","name":"Игрок"})", "application/json");
        });
        fs::create_directories(install_);
        fs::copy_file(fs::path(VANTOREL_BIN_DIR) / "launcher_online", install_ / "launcher_online");
        write_config(query_.port());
    }

    // Replaces the whole config, so a test can call it again before run() to move the query port.
    // The three projects share one server: "cyber" has a working news address, "quiet" has one
    // that nothing answers plus a backslash path, and "soon" is marked as coming soon.
    void write_config(std::uint16_t query_port) {
        util::Json server = {{"ip", "127.0.0.1"}, {"port", 1337}, {"queryPort", query_port}, {"statusUrl", http_.url("/status")}};
        util::Json config = {
            {"authUrl", http_.url("/auth")},
            {"profileUrl", http_.url("/profile")},
            {"links", {{"discord", "https://discord.vantorel.invalid/"}}},
            {"projects",
             {{{"id", "cyber"}, {"server", server}, {"newsUrl", http_.url("/news.json")}, {"newsFile", "news/cyber.json"}},
              {{"id", "quiet"}, {"server", server}, {"newsUrl", http_.url("/missing.json")}, {"newsFile", "news\\cyber.json"}},
              {{"id", "soon"}, {"comingSoon", true}, {"server", server}}}}};
        Sandbox::write(install_ / "config.json", config.dump());
    }

    // The driver's result: the JSON on the last line of its output.
    util::Json run(const std::vector<std::string>& args) {
        auto run = util::run_with_timeout(sandbox_.machine().Windows(install_ / "launcher_online"), args,
                                          std::chrono::milliseconds(60000));
        // A failed exit is reported but does not end the helper, so the caller's own checks still
        // show what was printed. Only a program that did not start gives null.
        EXPECT_TRUE(run && run->success) << (run ? run->output : "not started");
        if (!run) return nullptr;
        // Output adds up over all runs of one test, so a later search for the token covers the
        // earlier commands too.
        output_ += run->output;
        std::string text = run->output;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        // With a single line find_last_of gives npos, and npos + 1 wraps to 0, so the whole text
        // is parsed. Malformed JSON gives a discarded value instead of an exception.
        return util::Json::parse(text.substr(text.find_last_of('\n') + 1), nullptr, false);
    }

    std::string opened_addresses() const { return Sandbox::read(sandbox_.machine().Root() / "shell-open.log"); }
    std::string settings_text() const { return Sandbox::read(sandbox_.at("appdata/Vantorel Vovezazid ER/settings.json")); }
    std::string log_text() const { return Sandbox::read(sandbox_.at("appdata/Vantorel Vovezazid ER/launcher.log")); }
    std::vector<std::string> tokens_seen() {
        std::lock_guard lock(mutex_);
        return tokens_seen_;
    }

    Sandbox sandbox_;
    ScriptedHttp http_;
    // Even requests get a challenge and odd ones the server info, so one complete query costs two
    // requests: 0 is challenged, 1 is answered with 12 of 64 players.
    A2sResponder query_{[](int index, const std::string&) {
        return index % 2 == 0 ? Answers{{A2sResponder::challenge_reply("abcd")}}
                              : Answers{{A2sResponder::info_reply("Vantorel RP", "Night City", "cyber", "Cyberpunk RP", 12, 64)}};
    }};
    fs::path install_ = sandbox_.machine().Scratch() / "Vantorel Vovezazid ER";
    std::string output_;
    std::mutex mutex_;
    std::vector<std::string> tokens_seen_;
    int me_status_ = 200;
};

// Both sources answer here: the query says 12 players and the endpoint 20, and the endpoint's
// value wins. The maximum of 64 comes only from the query and the note only from the endpoint,
// while the source stays "a2s".
TEST_F(OnlineDriverTest, StatusAnswersThroughTheChallengeAndTakesTheEndpointsKeys) {
    util::Json status = run({"status", "cyber"});
    EXPECT_EQ(status["id"], "cyber");
    EXPECT_EQ(status["online"], true);
    EXPECT_EQ(status["name"], "Vantorel RP");
    EXPECT_EQ(status["players"], 20);
    EXPECT_EQ(status["maxPlayers"], 64);
    EXPECT_EQ(status["note"], "from the endpoint");
    EXPECT_EQ(status["source"], "a2s");
    EXPECT_EQ(status["address"], "127.0.0.1:1337");
    EXPECT_EQ(query_.requests().size(), 2u);
}

// The project has the same reachable server as the others, so the empty request lists show that
// the flag alone stops both lookups. Comparing the dumped text also fixes the order of the keys.
TEST_F(OnlineDriverTest, AComingSoonProjectIsNotQueried) {
    EXPECT_EQ(run({"status", "soon"}).dump(), R"({"id":"soon","comingSoon":true,"online":false,"address":"127.0.0.1:1337"})");
    EXPECT_TRUE(query_.requests().empty());
    EXPECT_TRUE(http_.targets_of("/status").empty());
}

TEST_F(OnlineDriverTest, ADeadQueryPortAndAnOfflineEndpointFallBackToThePing) {
    std::uint16_t closed;
    {
        // Borrows a port from a responder and gives it up at the end of the block, so nothing
        // answers there when the driver asks.
        A2sResponder gone([](int, const std::string&) { return Answers{}; });
        closed = gone.port();
    }
    write_config(closed);
    http_.answer("/status", R"({"online":false})");
    util::Json status = run({"status"});
    EXPECT_EQ(status.dump(), R"({"id":"cyber","online":false,"ping":1,"source":"http","hostOnly":true,"address":"127.0.0.1:1337"})");
}

TEST_F(OnlineDriverTest, NewsComeFromTheEndpointOrTheBuiltInFile) {
    EXPECT_EQ(run({"news", "cyber"}).dump(), R"({"items":[{"id":"remote-1","type":"event"}],"remote":true})");
    // The news address has no scripted answer and SetUp puts no news folder beside the program.
    // The backslash in newsFile must still lead to the built-in item.
    util::Json builtin = run({"news", "quiet"});
    EXPECT_EQ(builtin["remote"], false);
    ASSERT_EQ(builtin["items"].size(), 1u);
    EXPECT_EQ(builtin["items"][0]["id"], "cyber-hello");
    EXPECT_EQ(builtin["items"][0]["title"]["en"], "Vantorel Cyberpunk in development");
}

TEST_F(OnlineDriverTest, TheLoginIsConfirmedAfterItsPageOpenedAndItsTokenStaysSealed) {
    util::Json login = run({"login"});
    EXPECT_EQ(login.dump(), R"({"loggedIn":true,"steamid":"76561198000000002","name":"Игрок",)"
                            R"("avatar":"https://cdn.invalid/a.png","ok":true})");
    EXPECT_NE(opened_addresses().find(http_.url("/auth") + "/login?state="), std::string::npos);
    EXPECT_NE(output_.find("[shell open] " + http_.url("/auth") + "/login?state="), std::string::npos);
    // The test process reads the same sandboxed settings that the child wrote.
    EXPECT_TRUE(auth::is_protected_token(config::load_settings()["auth"]["token"].get<std::string>()));

    util::Json profile = run({"profile"});
    EXPECT_EQ(profile["loggedIn"], true);
    EXPECT_EQ(profile["vplus"], true);
    // One entry means that the login did not call /auth/me, and that the profile command unsealed
    // the stored token back to its original text.
    EXPECT_EQ(tokens_seen(), std::vector<std::string>{kToken});

    EXPECT_EQ(run({"logout"}).dump(), R"({"loggedIn":false})");
    EXPECT_FALSE(config::load_settings().contains("auth"));
    for (const std::string& text : {settings_text(), log_text(), output_}) {
        EXPECT_EQ(text.find(kToken), std::string::npos);
    }
}

// The login is stored from the test process with the name "N", so the empty name in the answer
// shows that a 401 drops the saved account as well as the token.
TEST_F(OnlineDriverTest, AnExpiredTokenIsRemovedByTheProfile) {
    auth::store_login(util::Json{{"token", kToken}, {"steamid", "1"}, {"name", "N"}, {"avatar", ""}});
    me_status_ = 401;
    util::Json profile = run({"profile"});
    EXPECT_EQ(profile["loggedIn"], false);
    EXPECT_EQ(profile["expired"], true);
    EXPECT_EQ(profile["name"], "");
    EXPECT_FALSE(config::load_settings().contains("auth"));
}

TEST_F(OnlineDriverTest, APlainTokenOfAnEarlierLauncherIsSealedAfterOneProfile) {
    // Saving the settings directly bypasses the sealing in store_login and leaves the token
    // readable in the file.
    ASSERT_TRUE(config::save_settings({{"auth", {{"token", kToken}, {"steamid", "1"}, {"name", "N"}, {"avatar", ""}}}}));
    EXPECT_EQ(run({"profile"})["loggedIn"], true);
    EXPECT_EQ(tokens_seen(), std::vector<std::string>{kToken});
    EXPECT_EQ(settings_text().find(kToken), std::string::npos);
    EXPECT_EQ((*auth::load_login())["token"], kToken);
}

TEST_F(OnlineDriverTest, ThePresenceSendsItsFramesToTheDiscordClient) {
    testing_support::DiscordRuntime runtime(sandbox_.machine().Scratch() / "runtime");
    // The client has to be listening before the driver starts, and its pipe comes from the
    // runtime, which therefore is declared first.
    FakeDiscordClient client(runtime.pipe(0), FakeDiscordClient::Behaviour::Answer);
    EXPECT_EQ(run({"presence", "cyber", "--seconds", "1"}).dump(), R"({"stopped":true})");
    std::vector<testing_support::IpcFrame> frames = client.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].op, 0u);
    util::Json activity = frames[1].json()["args"]["activity"];
    EXPECT_EQ(activity["state"], "Игроков: 20/64");
    EXPECT_EQ(activity["buttons"][0]["url"], "https://discord.vantorel.invalid/");
    EXPECT_TRUE(activity["timestamps"]["start"].is_number_unsigned());
    // The frame must carry the child's process id, not that of the test.
    EXPECT_NE(frames[1].json()["args"]["pid"], Win::GetCurrentProcessId());
    EXPECT_EQ(frames[2].json()["args"]["activity"], nullptr);
}

// The cases are no command, a surplus argument, a seconds value that is no number, an argument to
// a command that takes none, and an unknown command. They bypass run(), which expects success and
// a JSON line.
TEST_F(OnlineDriverTest, UnknownCommandsAreRefusedWithTheUsage) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"status", "a", "b"}, {"presence", "--seconds", "x"}, {"login", "now"}, {"erase"}}) {
        auto run = util::run_with_timeout(sandbox_.machine().Windows(install_ / "launcher_online"), args,
                                          std::chrono::milliseconds(60000));
        ASSERT_TRUE(run);
        EXPECT_EQ(run->code, 2);
        EXPECT_EQ(run->output, "");
    }
}

}  // namespace
