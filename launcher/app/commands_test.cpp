/*
 * Sends commands through the recording application to the real dispatcher and compares the answers
 * with exact texts. The argument tests cross tables of commands with the five payload shapes of
 * payloads_for, and read the scripted services' call records to tell whether a body ran and what
 * it was given. The later tests cover the command names, the window requirement, blocked and
 * throwing bodies, and a reply destroyed without an answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "launcher/app/command_fixture.h"
#include "platform/webview/invocation.h"

namespace {

using testing_support::CommandTest;
using testing_support::Gate;

// Tail of the detail for raw bytes; the tests put the command and key in front of it, so that the
// whole text is compared.
constexpr const char* kBytesDetail = " but the IPC call used a bytes payload";

// Builds the full text of an argument rejection: key "id", command "news" and detail "D" give
// "invalid args `id` for command `news`: D".
std::string rejection(const std::string& key, const std::string& command, const std::string& detail) {
    return "invalid args `" + key + "` for command `" + command + "`: " + detail;
}

// How one payload is sent: as JSON text, or as raw bytes.
struct Sent {
    // The tests pick their expectation by this name ("number", "missing" and so on), so renaming a
    // shape means changing the comparisons and the tables as well.
    const char* name;
    std::string payload;
    bool bytes = false;
};

// For key "id" the JSON shapes are {}, {"id":null}, {"id":5} and ["id"]. The last one holds the
// key's text as an array element, which must not count as giving the argument.
std::vector<Sent> payloads_for(const std::string& key) {
    return {
        {"missing", "{}"},
        {"null", "{\"" + key + "\":null}"},
        {"number", "{\"" + key + "\":5}"},
        {"non-object", "[\"" + key + "\"]"},
        {"raw bytes", "\x01\x02", true},
    };
}

class Dispatcher : public CommandTest {
protected:
    // Unlike the fixture's call, this can send raw bytes as well as JSON. It waits for the answer,
    // so a pool body has finished by the time the caller looks at the services. With no answer the
    // test is marked failed and an empty Answer comes back, which lets the remaining rows run.
    WebView::Answer send(const std::string& command, const Sent& sent) {
        WebView::Payload payload{sent.bytes ? WebView::Payload::Kind::Bytes : WebView::Payload::Kind::Json,
                                 sent.payload};
        std::optional<WebView::Answer> answer = app.invoke("main", command, payload)->wait();
        EXPECT_TRUE(answer);
        return answer.value_or(WebView::Answer{});
    }
};

// An optional text: missing, null and a payload that is no object mean "not given"; a number is
// refused with the reader's text, raw bytes with the bytes text, and neither reaches the body.
TEST_F(Dispatcher, OptionalTextArgumentsAreAbsentOrRefusedExactly) {
    struct Row {
        const char* command;
        const char* key;
        // The service whose recorded argument shows what the body got ("-" for not given).
        const char* observed;
    };
    // An empty third column means that no service record is compared: for those commands a payload
    // that counts as "not given" only has to resolve.
    const Row rows[] = {
        {"game_detect", "id", "game_detect"},       {"game_launch", "id", "game_launch"},
        {"game_running", "id", "game_running"},     {"game_readiness", "id", "game_readiness"},
        {"server_status", "id", "server_status"},   {"news", "id", "news"},
        {"inst_normalize", "p", "normalise_install_dir"},
        {"inst_running", "d", "normalise_install_dir"},
        {"inst_kill_running", "d", "normalise_install_dir"},
        {"stats", "id", "fetch_or_stub"},           {"game_reset_path", "id", ""},
        {"game_browse", "id", ""},                  {"inst_browse", "cur", ""},
        {"open_url", "url", ""},                    {"win_ctl", "a", ""},
    };
    for (const Row& row : rows) {
        for (const Sent& sent : payloads_for(row.key)) {
            SCOPED_TRACE(std::string(row.command) + " with " + sent.name);
            // Counted before each send, because the records pile up over all rows; a refused call
            // must leave both numbers as they were. Dialogs are counted too, since a browse body
            // could show itself there without a service call.
            size_t calls_before = services.calls().size();
            size_t dialogs_before = app.dialogs().size();
            WebView::Answer answer = send(row.command, sent);
            EXPECT_EQ(answer.deliveries, 1);
            if (std::string(sent.name) == "number") {
                EXPECT_FALSE(answer.resolved);
                EXPECT_EQ(answer.text, rejection(row.key, row.command, "invalid type: integer `5`, expected a string"));
            } else if (sent.bytes) {
                EXPECT_FALSE(answer.resolved);
                EXPECT_EQ(answer.text, rejection(row.key, row.command,
                                                 std::string("command ") + row.command + " expected a value for key " +
                                                     row.key + kBytesDetail));
            } else {
                EXPECT_TRUE(answer.resolved) << answer.text;
                // The newest record belongs to the call just answered, as the calls are sent one
                // after another.
                if (*row.observed != '\0') {
                    std::vector<std::string> seen = services.calls_of(row.observed);
                    ASSERT_FALSE(seen.empty());
                    // stats asks for the default project's address, whose id it was given none.
                    if (std::string(row.observed) != "fetch_or_stub") {
                        EXPECT_EQ(seen.back(), "-");
                    }
                }
                // The body was meant to run here, so the unchanged counts checked below apply only
                // to refusals.
                continue;
            }
            EXPECT_EQ(services.calls().size(), calls_before) << "the body ran";
            EXPECT_EQ(app.dialogs().size(), dialogs_before) << "the body ran";
        }
    }
}

// A required JSON argument is refused only when its key is absent: null and 5 are values and reach
// the body. An optional one accepts each of the JSON shapes. Raw bytes are refused for both kinds,
// which the second loop checks.
TEST_F(Dispatcher, JsonArgumentsFollowTheirKind) {
    struct Row {
        const char* command;
        const char* key;
        const char* sent;
        // "" for a body that ran; else the rejection's detail.
        std::string refused;
        // For a body that ran, the recorded argument of the observed service.
        const char* observed;
        // The record is text, so the JSON null arrives as "null" and the number as "5".
        const char* argument;
    };
    const std::string missing_opts = "command inst_install missing required key opts";
    const Row rows[] = {
        {"inst_install", "opts", "missing", missing_opts, "", ""},
        {"inst_install", "opts", "non-object", missing_opts, "", ""},
        {"inst_install", "opts", "null", "", "install_launcher", "null"},
        {"inst_install", "opts", "number", "", "install_launcher", "5"},
        {"inst_install_admin", "opts", "missing", "command inst_install_admin missing required key opts", "", ""},
        {"inst_install_admin", "opts", "number", "", "normalise_install_dir", "-"},
        {"settings_set", "patch", "missing", "", "", ""},
        {"settings_set", "patch", "null", "", "", ""},
        {"settings_set", "patch", "number", "", "", ""},
        {"settings_set", "patch", "non-object", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.command) + " with " + row.sent);
        for (const Sent& sent : payloads_for(row.key)) {
            // Each row uses one shape. Its `sent` must match a name from payloads_for exactly, or
            // the row sends nothing and checks nothing.
            if (std::string(sent.name) != row.sent) {
                continue;
            }
            size_t calls_before = services.calls().size();
            WebView::Answer answer = send(row.command, sent);
            if (!row.refused.empty()) {
                EXPECT_FALSE(answer.resolved);
                EXPECT_EQ(answer.text, rejection(row.key, row.command, row.refused));
                EXPECT_EQ(services.calls().size(), calls_before);
                continue;
            }
            EXPECT_TRUE(answer.resolved) << answer.text;
            if (*row.observed != '\0') {
                ASSERT_FALSE(services.calls_of(row.observed).empty());
                EXPECT_EQ(services.calls_of(row.observed).back(), row.argument);
            }
        }
    }
    // uitest_report appears only in this loop; it runs inline, so the refusal is checked off the
    // pool as well.
    for (const char* command : {"settings_set", "inst_install", "inst_install_admin", "uitest_report"}) {
        const char* key = std::string(command) == "settings_set"    ? "patch"
                          : std::string(command) == "uitest_report" ? "data"
                                                                    : "opts";
        WebView::Answer answer = send(command, Sent{"raw bytes", "\xff", true});
        EXPECT_FALSE(answer.resolved) << command;
        EXPECT_EQ(answer.text, rejection(key, command,
                                         std::string("command ") + command + " expected a value for key " + key +
                                             kBytesDetail));
    }
}

// The command takes no argument, so even raw bytes, which the other kinds refuse, must lead to the
// same scripted answer.
TEST_F(Dispatcher, CommandsWithoutArgumentsIgnoreWhatTheyAreSent) {
    services.answer("profile", util::Json::parse(R"({"loggedIn":false})"));
    for (const Sent& sent : payloads_for("x")) {
        WebView::Answer answer = send("profile", sent);
        EXPECT_TRUE(answer.resolved) << sent.name;
        EXPECT_EQ(answer.text, R"({"loggedIn":false})");
    }
}

TEST_F(Dispatcher, OnlyExactNamesAreCommands) {
    // Written out by hand instead of being read from the dispatcher's table, so a command added or
    // dropped there needs the same change here, along with the counts below.
    const char* names[] = {
        "config", "settings_get", "settings_set", "game_detect", "game_launch", "game_running", "game_readiness",
        "game_browse", "game_reset_path", "server_status", "server_all", "news", "open_url", "profile",
        "auth_login", "auth_cancel", "auth_logout", "stats", "update_check", "update_install", "sfx_game",
        "win_ctl", "win_drag", "win_toggle_max", "uitest_report", "inst_info", "inst_normalize", "inst_browse",
        "inst_running", "inst_kill_running", "inst_install", "inst_install_admin", "inst_uninstall",
        "inst_uninstall_admin", "inst_launch", "inst_win",
    };
    EXPECT_EQ(std::size(names), 36u);
    int inline_commands = 0;
    for (const char* name : names) {
        EXPECT_TRUE(app::is_command(name)) << name;
        // Adds one for each command that is not on the pool. is_pool_command is also false for an
        // unknown name, which is why is_command is checked first.
        inline_commands += app::is_pool_command(name) ? 0 : 1;
    }
    EXPECT_EQ(inline_commands, 8);

    // Near misses for the binary search: "game_detecT" and "inst_wi" stop right at "game_detect"
    // and "inst_win", so only the final equality check refuses them. The others differ in case,
    // length or a trailing space, or are empty.
    for (const char* unknown : {"game_detecT", "GAME_DETECT", "game_detecx", "profile ", "", "configs", "inst_wi"}) {
        WebView::Answer answer = call(unknown);
        EXPECT_FALSE(answer.resolved) << unknown;
        EXPECT_EQ(answer.text, WebView::UnknownCommandText(unknown));
    }
    EXPECT_TRUE(services.calls().empty());
}

// The payload is valid and only the window is missing, so the rejection can come from nothing
// else. No dialog may have been opened by then.
TEST_F(Dispatcher, BrowsingNeedsACallingWindow) {
    for (const char* command : {"game_browse", "inst_browse"}) {
        std::optional<WebView::Answer> answer =
            app.invoke(std::nullopt, command, WebView::Payload{WebView::Payload::Kind::Json, "{}"})->wait();
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->resolved);
        EXPECT_EQ(answer->text, "current webview is not a WebviewWindow");
    }
    EXPECT_TRUE(app.dialogs().empty());
}

// No body waits behind another: 32 bodies held at a gate leave the pool free for the next call.
TEST_F(Dispatcher, BlockedBodiesHoldUpNothingElse) {
    auto gate = std::make_shared<Gate>();
    services.hold("game_launch", gate);
    services.answer("game_launch", util::Json::parse(R"({"ok":true})"));
    services.answer("server_status", util::Json::parse(R"({"id":"cyber","online":true})"));
    std::vector<std::shared_ptr<WebView::PendingAnswer>> launches;
    for (int i = 0; i < 32; ++i) {
        launches.push_back(app.invoke_json("main", "game_launch", R"({"id":"cyber"})"));
    }
    // Waits until all 32 bodies are held at the gate. Without this the next call could be served
    // before they occupy their threads, and the test would prove nothing.
    ASSERT_TRUE(gate->wait_for_waiters(32));

    EXPECT_EQ(value("server_status", R"({"id":"cyber"})"), util::Json::parse(R"({"id":"cyber","online":true})"));
    // Checked while the gate is still shut: server_status was answered although none of the
    // earlier calls had finished.
    for (const auto& launch : launches) {
        EXPECT_FALSE(launch->answered());
    }

    gate->open();
    for (const auto& launch : launches) {
        std::optional<WebView::Answer> answer = launch->wait();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->resolved);
        EXPECT_EQ(answer->text, R"({"ok":true})");
        EXPECT_EQ(answer->deliveries, 1);
    }
}

// The failure set on game_detect must reach the page as text with the task's name in front. The
// news call shows that other commands still work afterwards, and the second game_detect call that
// a repeated failure is answered too.
TEST_F(Dispatcher, AThrowingBodyRejectsOnlyItsOwnCall) {
    services.fail("game_detect", "the registry is gone");
    services.answer("news", util::Json::parse(R"({"items":[],"remote":false})"));

    WebView::Answer failed = call("game_detect", R"({"id":"cyber"})");
    EXPECT_FALSE(failed.resolved);
    EXPECT_EQ(failed.text, "task game_detect failed: the registry is gone");
    EXPECT_EQ(failed.deliveries, 1);

    EXPECT_EQ(value("news"), util::Json::parse(R"({"items":[],"remote":false})"));
    EXPECT_FALSE(call("game_detect").resolved);
}

// Destroying a Reply that was never resolved or rejected must itself deliver the rejection. The
// sink goes with the reply that owns it, so it shares the slot with the test, which reads the
// answer later.
TEST(DroppedReply, IsRejectedOnce) {
    auto slot = std::make_shared<WebView::PendingAnswer>();
    struct Sink final : WebView::ReplySink {
        explicit Sink(std::shared_ptr<WebView::PendingAnswer> slot) : slot(std::move(slot)) {}
        void deliver(bool resolved, std::string text) override { slot->deliver(resolved, std::move(text)); }
        std::shared_ptr<WebView::PendingAnswer> slot;
    };
    { WebView::Reply dropped(std::make_unique<Sink>(slot)); }
    // Zero waiting time: the answer must already be there when the inner scope ends.
    std::optional<WebView::Answer> answer = slot->wait(0);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->resolved);
    EXPECT_EQ(answer->text, WebView::kDroppedReplyText);
    EXPECT_EQ(answer->deliveries, 1);
}

}  // namespace
