/*
 * These tests run the whole browser login against a scripted poll endpoint, a driven clock and a
 * shell that records what it is asked to open. The login runs on a background thread while the
 * test moves the clock in 100 ms steps, so five minutes of polling need no real waiting. The
 * endpoint counts polls per state and asks a replaceable function for its answer. Tests wait until
 * the login sleeps on the clock before they read its state or cancel it, which keeps the order of
 * events fixed.
 */
#include "launcher/game/browser_login.h"

#include <gtest/gtest.h>

#include <future>
#include <set>

#include "launcher/app/folders.h"
#include "launcher/app/settings.h"
#include "launcher/game/auth.h"
#include "launcher/testing/driven_clock.h"
#include "launcher/testing/remote_config.h"
#include "launcher/testing/sandbox.h"
#include "launcher/testing/scripted_http.h"
#include "platform/win/clock.h"
#include "platform/win/shell_open.h"

namespace auth {
namespace {

using testing_support::DrivenClock;
using testing_support::Sandbox;
using testing_support::ScriptedHttp;

// The token has a space, a plus and a slash and must come back unchanged; "tok en" is what the
// tests search for in files.
const util::Json kConfirmed = {{"ok", true},
                               {"token", "tok en+/1"},
                               {"account", {{"steamid", "76561198000000000"}, {"name", "Игрок"}, {"avatar", "https://cdn.invalid/a.png"}}}};
const util::Json kPending = {{"ok", false}};

// A login on a thread of its own. One that a failed test leaves pending is cancelled, with the
// clock moving, instead of being waited for without end.
class BackgroundLogin {
public:
    // The async policy forces a real thread. A deferred task would run only inside get(), with
    // nobody left to move the clock.
    BackgroundLogin() : result_(std::async(std::launch::async, [] { return browser_login(); })) {}
    ~BackgroundLogin() {
        // After get() the future is no longer valid and nothing needs cleaning up.
        if (!result_.valid() || ready_within(std::chrono::seconds(0))) return;
        // The destructor of a future from std::async blocks until its task ends, and a login
        // asleep on a clock that stands still would never end.
        cancel_login();
        // This limit uses real time, since the driven clock moves only when this loop moves it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ready_within(std::chrono::seconds(0)) && std::chrono::steady_clock::now() < until) {
            if (Win::ClockSleeperCount() >= 1) DrivenClock::advance_ms(100);
            std::this_thread::yield();
        }
    }
    BackgroundLogin(const BackgroundLogin&) = delete;
    BackgroundLogin& operator=(const BackgroundLogin&) = delete;

    // The 20 seconds are real time, a bound for the thread to finish once the driven clock has let
    // it go.
    bool ready() { return ready_within(std::chrono::seconds(20)); }
    util::Json get() { return result_.get(); }

private:
    bool ready_within(std::chrono::seconds wait) { return result_.wait_for(wait) == std::future_status::ready; }

    std::future<util::Json> result_;
};

class BrowserLoginTest : public testing::Test {
protected:
    void SetUp() override {
        testing_support::use_remote_config(http_, {{"authUrl", http_.url("/auth//")}});
        http_.on("/auth/poll", [this](const httplib::Request& request, httplib::Response& response) {
            // Requests are handled on the server's threads, so the counts and the answer function
            // are shared with the test's thread.
            std::lock_guard lock(mutex_);
            // A state seen for the first time starts at 0, so the first poll has index 0.
            int index = polls_[request.get_param_value("state")]++;
            // The answer function runs with the mutex held. It may call opened_state(), which
            // takes no lock, but polls_of() or answer_polls() would deadlock.
            response.set_content(answer_(request.get_param_value("state"), index).dump(), "application/json");
        });
    }

    // The poll's answer for a state at its n-th poll (from 0).
    void answer_polls(std::function<util::Json(const std::string& state, int index)> answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

    int polls_of(const std::string& state) {
        std::lock_guard lock(mutex_);
        return polls_[state];
    }

    // The state of the login page opened last.
    std::string opened_state() const {
        std::vector<std::string> opened = Win::RecordedShellOpens();
        std::string prefix = http_.url("/auth") + "/login?state=";
        // An empty result means that no page was opened or that the last one had another address.
        if (opened.empty() || !opened.back().starts_with(prefix)) return "";
        return opened.back().substr(prefix.size());
    }

    Sandbox sandbox_;
    ScriptedHttp http_;
    DrivenClock clock_;
    std::mutex mutex_;
    std::map<std::string, int> polls_;
    std::function<util::Json(const std::string&, int)> answer_ = [](const std::string&, int) { return kPending; };
};

TEST_F(BrowserLoginTest, TheStateIs32UrlSafeCharactersNewEachTime) {
    std::set<std::string> states;
    for (int i = 0; i < 50; ++i) {
        std::optional<std::string> state = new_login_state();
        ASSERT_TRUE(state);
        EXPECT_EQ(state->size(), 32u);
        EXPECT_EQ(state->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        states.insert(*state);
    }
    // A set drops duplicates, so 50 entries mean that no state was repeated.
    EXPECT_EQ(states.size(), 50u);
}

TEST_F(BrowserLoginTest, ALoginConfirmedAtTheSecondPollIsStoredSealed) {
    answer_polls([this](const std::string& state, int index) {
        // Comparing with the opened page proves that the login polls with the state it showed the
        // browser. Index 1 is the second poll.
        return state == opened_state() && index == 1 ? kConfirmed : kPending;
    });
    BackgroundLogin login;
    // Two rounds of 20 steps of 100 ms: the polls fall at 2000 and 4000 ms.
    ASSERT_TRUE(DrivenClock::play(4000, 100));
    ASSERT_TRUE(login.ready());
    EXPECT_EQ(login.get().dump(), R"({"loggedIn":true,"steamid":"76561198000000000","name":"Игрок",)"
                                  R"("avatar":"https://cdn.invalid/a.png","ok":true})");

    std::string state = opened_state();
    EXPECT_EQ(state.size(), 32u);
    // Exactly two requests: none follows the confirmation.
    EXPECT_EQ(http_.targets_of("/auth/poll"),
              std::vector<std::string>(2, "/auth/poll?state=" + state));
    std::string stored = Sandbox::read(sandbox_.at("appdata/Vantorel Vovezazid ER/settings.json"));
    EXPECT_EQ(stored.find("tok en"), std::string::npos);
    // rfind with position 0 tests for a prefix, here the mark of a sealed token.
    EXPECT_EQ(config::load_settings()["auth"]["token"].get<std::string>().rfind("dpapi:", 0), 0u);
    EXPECT_EQ(config::load_settings()["auth"]["name"], "Игрок");
    std::optional<LoginRecord> record = load_login();
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["token"], "tok en+/1");
}

TEST_F(BrowserLoginTest, AConfirmationWithoutAccountKeepsPollingUntilTheDeadline) {
    // Without "account" the answer is no confirmation, even with "ok" and a token.
    answer_polls([](const std::string&, int) { return util::Json({{"ok", true}, {"token", "t"}}); });
    BackgroundLogin login;
    ASSERT_TRUE(DrivenClock::play(300000, 100));
    ASSERT_TRUE(login.ready());
    EXPECT_EQ(login.get(), util::Json({{"ok", false}, {"reason", "timeout"}}));
    // One poll every 2 s gives 300000 / 2000 = 150. The last round starts at 298 s, before the
    // deadline, and polls at 300 s.
    EXPECT_EQ(polls_of(opened_state()), 150);
    EXPECT_FALSE(config::load_settings().contains("auth"));
}

TEST_F(BrowserLoginTest, ASecondLoginCancelsTheFirstAtItsNextCheck) {
    BackgroundLogin first;
    // The page is opened before the first sleep, so once the login sleeps its state can be read.
    ASSERT_TRUE(DrivenClock::wait_for_sleepers(1));
    std::string first_state = opened_state();
    // Set before the second login starts, so that its first poll is already confirmed while the
    // first login stays unconfirmed.
    answer_polls([this, first_state](const std::string& state, int) {
        return state != first_state && state == opened_state() ? kConfirmed : kPending;
    });
    BackgroundLogin second;
    // Two sleepers mean that the second login has registered, and with that has set the first
    // one's flag.
    ASSERT_TRUE(DrivenClock::wait_for_sleepers(2));
    // One step wakes the first login, which then sees its flag and skips the rest of its pause.
    DrivenClock::advance_ms(100);
    ASSERT_TRUE(first.ready());
    EXPECT_EQ(first.get(), util::Json({{"ok", false}, {"reason", "cancelled"}}));
    EXPECT_EQ(polls_of(first_state), 1);  // the round's poll still went out

    // The second login has already slept 100 of its 2000 ms.
    ASSERT_TRUE(DrivenClock::play(1900, 100));
    ASSERT_TRUE(second.ready());
    EXPECT_EQ(second.get()["ok"], true);
}

TEST_F(BrowserLoginTest, ACancelDuringTheWaitEndsTheLoginUnlessItsPollConfirms) {
    for (bool confirms : {false, true}) {
        answer_polls([confirms](const std::string&, int) { return confirms ? kConfirmed : kPending; });
        BackgroundLogin login;
        // Five of the 20 steps, so the cancel arrives in the middle of the first pause, before any
        // poll.
        ASSERT_TRUE(DrivenClock::play(500, 100));
        // The login must be asleep again before the cancel, so that the next step is the one that
        // wakes it.
        ASSERT_TRUE(DrivenClock::wait_for_sleepers(1));
        cancel_login();
        DrivenClock::advance_ms(100);
        ASSERT_TRUE(login.ready());
        util::Json result = login.get();
        // The poll after the cancel decides: if it confirms, the login succeeds despite the
        // cancel.
        EXPECT_EQ(result["ok"], confirms);
        if (!confirms) {
            EXPECT_EQ(result["reason"], "cancelled");
        }
        EXPECT_EQ(polls_of(opened_state()), 1);
    }
    cancel_login();  // with nothing pending: no effect
}

TEST_F(BrowserLoginTest, WithoutAWebLoginServiceThereIsNoLogin) {
    // None of these is an http or https address. Handed to the shell, the second would name a
    // program to start.
    for (const char* url : {"", "file:///C:/windows/system32/calc.exe", "steam://login", "/auth"}) {
        testing_support::use_remote_config(http_, {{"authUrl", url}});
        size_t opened = Win::RecordedShellOpens().size();
        EXPECT_EQ(browser_login(), util::Json({{"ok", false}, {"reason", "no_auth"}})) << url;
        EXPECT_EQ(Win::RecordedShellOpens().size(), opened) << url;
    }
    EXPECT_TRUE(http_.targets_of("/auth/poll").empty());
}

TEST_F(BrowserLoginTest, ALoginCompletingDuringSettingsWritesLosesNeither) {
    answer_polls([](const std::string&, int) { return kConfirmed; });
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        // The writer goes on until the login is done and for at least 50 rounds, so that its
        // writes overlap with the storing of the login.
        for (int i = 0; writing || i < 50; ++i) {
            (void)config::update_settings([i](config::Settings& settings) { settings["lang"] = i % 2 ? "en" : "ru"; });
        }
    });
    BackgroundLogin login;
    ASSERT_TRUE(DrivenClock::play(2000, 100));
    ASSERT_TRUE(login.ready());
    writing = false;
    // Joined before the settings are read, so that the final state is compared.
    writer.join();
    config::Settings settings = config::load_settings();
    // If either side wrote back a copy read before the other's change, the language or the login
    // would be missing here.
    EXPECT_TRUE(settings.contains("lang"));
    EXPECT_EQ(load_login().value_or(nullptr)["name"], "Игрок");
    std::string log = Sandbox::read(sandbox_.at("appdata/Vantorel Vovezazid ER/launcher.log"));
    EXPECT_EQ(log.find("tok en"), std::string::npos);
}

}  // namespace
}  // namespace auth
