/*
 * Checks the presence's texts and JSON on their own, then runs the real presence thread against a
 * fake client behind numbered pipes, on a clock that the tests move. The fixture owns the machine,
 * the pipe folder, the clock and a mutex-guarded status that the presence thread reads through a
 * callback. A test starts the thread, waits until the client has seen frames or connections, then
 * moves the clock. Stops run on a helper thread, because stop_presence() waits on that same clock.
 * TearDown ends a thread still left before the fixture's members go.
 */
#include "launcher/game/discord_presence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <iterator>

#include "launcher/game/online_settings.h"
#include "launcher/testing/discord_peer.h"
#include "launcher/testing/driven_clock.h"
#include "platform/win/clock.h"
#include "platform/win/processes.h"
#include "platform/win/temporary_machine.h"
#include "tests/support/eventually.h"

namespace discord {
namespace {

using testing_support::DiscordRuntime;
using testing_support::DrivenClock;
using testing_support::FakeDiscordClient;
using Behaviour = FakeDiscordClient::Behaviour;

// 2026-01-01 00:00:00 UTC in milliseconds, the unit of `start_ms`.
constexpr std::uint64_t kWatchStart = 1767225600000;
constexpr const char* kButton = "https://discord.vantorel.invalid/";

TEST(PresenceTextTest, TheStateTellsPlayersAndLimitInTheirShortestForm) {
    struct Case {
        util::Json status;
        const char* state;
    };
    // 12.0 reads 12 while 2.5 keeps its fraction. A limit of 0 or 0.0 counts as none and gives
    // 500; numbers sent as text count as missing, so "12" and "64" read 0/500. An `online` of 1
    // passes for online, but without `online` a player count does not help.
    const Case cases[] = {
        {{{"online", true}, {"players", 12}}, "Игроков: 12/500"},
        {{{"online", true}, {"players", 12}, {"maxPlayers", 0}}, "Игроков: 12/500"},
        {{{"online", true}, {"players", 12}, {"maxPlayers", 64}}, "Игроков: 12/64"},
        {{{"online", true}, {"players", 12.0}, {"maxPlayers", 64.0}}, "Игроков: 12/64"},
        {{{"online", true}, {"players", 2.5}, {"maxPlayers", 0.0}}, "Игроков: 2.5/500"},
        {{{"online", true}, {"players", "12"}, {"maxPlayers", "64"}}, "Игроков: 0/500"},
        {{{"online", true}, {"players", nullptr}}, "Игроков: 0/500"},
        {{{"online", 1}}, "Игроков: 0/500"},
        {{{"online", false}, {"players", 12}}, "Сервер оффлайн"},
        {{{"players", 12}}, "Сервер оффлайн"},
        {{{"online", false}, {"hostOnly", true}, {"ping", 3}}, "Сервер оффлайн"},
        {nullptr, "Сервер оффлайн"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state_text(c.status), c.state) << c.status.dump();
    }
}

// The whole dump is compared, so a moved or added key fails as surely as a wrong value. Flags and
// status function stay null: the activity is made from the button, the start time and the state
// text.
TEST(PresenceTextTest, TheActivityHasItsKeysInOrder) {
    PresenceStart start{nullptr, kButton, kWatchStart, nullptr};
    std::string image(online::presence_image_url());
    EXPECT_EQ(build_activity(start, "Сервер оффлайн").dump(),
              R"({"details":"Vovezazid ER | Vantorel","state":"Сервер оффлайн","timestamps":{"start":1767225600000},)"
              R"("assets":{"large_image":")" + image + R"(","large_text":"Vovezazid ER | Vantorel"},)"
              R"("buttons":[{"label":"Discord","url":"https://discord.vantorel.invalid/"}],"instance":false})");
    // The comparison above takes the address from the settings themselves, so this literal is what
    // pins its path.
    EXPECT_TRUE(image.ends_with("/downloads/cyber/rpc_large.png"));
}

// An empty address counts as missing, so the project's "" falls through to the configuration's.
// The number 5 is no address either, which with a null project leaves the site.
TEST(PresenceTextTest, TheButtonLeadsToTheProjectsDiscordElseTheConfigurationsElseTheSite) {
    const util::Json config = {{"links", {{"discord", "https://shared.invalid/"}}}};
    EXPECT_EQ(button_address({{"links", {{"discord", "https://own.invalid/"}}}}, config), "https://own.invalid/");
    EXPECT_EQ(button_address({{"links", {{"discord", ""}}}}, config), "https://shared.invalid/");
    EXPECT_EQ(button_address(util::Json::object(), config), "https://shared.invalid/");
    EXPECT_EQ(button_address(nullptr, {{"links", {{"discord", 5}}}}), std::string(online::site_url()));
}

class PresenceTest : public testing::Test {
protected:
    // The baseline for TearDown, taken once the members exist, so threads they may run are already
    // in it.
    void SetUp() override { threads_at_start_ = thread_count(); }

    // A presence still running stops here, with the clock still driven. A thread the stop let go
    // after its 1.5 s is played to its end too: asleep on the clock, it would be counted as a
    // sleeper by the next test.
    void TearDown() override {
        {
            // The future of std::async blocks in its destructor until the stop has returned, so
            // the clock must be driven before this scope closes; otherwise a stop asleep on it
            // would hang the test.
            auto stopped = std::async(std::launch::async, [] { stop_presence(); });
            play_until_stopped(stopped);
        }
        EXPECT_TRUE(play_until([this] { return thread_count() <= threads_at_start_; }))
            << "a presence thread outlived its test";
    }

    // Moves the clock in 25 ms steps while anyone waits on it, until `done`; false after 20 s.
    static bool play_until(const std::function<bool()>& done) {
        // Real time, not the driven clock: the limit must also run out when nobody sleeps and the
        // driven clock stands still.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            // With no sleeper a thread is still at work, and time moved now would pass without it.
            if (Win::ClockSleeperCount() >= 1) DrivenClock::advance_ms(25);
            std::this_thread::yield();
        }
        return true;
    }

    static void play_until_stopped(std::future<void>& stopped) {
        play_until([&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    }

    // The status function runs on the presence thread, hence the lock. Its calls are counted so
    // that tests can tell how often the presence asked. It captures the fixture, so the thread
    // must end before the fixture does.
    bool start() {
        return start_presence(kButton, kWatchStart, [this] {
            std::lock_guard lock(mutex_);
            ++status_calls_;
            return status_;
        });
    }

    int status_calls() {
        std::lock_guard lock(mutex_);
        return status_calls_;
    }

    void set_status(util::Json status) {
        std::lock_guard lock(mutex_);
        status_ = std::move(status);
    }

    // Threads of this process, as the system lists them: the presence thread's end is seen here.
    static std::size_t thread_count() {
        // The folder has one entry per thread. If it cannot be opened, the iterator is already at
        // its end and the count is 0.
        std::error_code error;
        auto tasks = std::filesystem::directory_iterator("/proc/self/task", error);
        return static_cast<std::size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
    }

    // Stops the presence while it sleeps in a round. The clock moves in 25 ms steps while both the
    // presence thread and the stop wait on it, up to the round's end; `after_round` runs there.
    // The presence thread must then end by itself, without another round; only after that does the
    // clock move on for the stop's next check. The clock time the stop took.
    std::int64_t stop_during_round(const std::function<void()>& after_round = nullptr) {
        // The one sleeper is the presence thread in its round; without this wait the stop could be
        // counted in its place below.
        EXPECT_TRUE(DrivenClock::wait_for_sleepers(1));
        const std::size_t threads_with_presence = thread_count();
        std::int64_t started = Win::SteadyClockNs();
        auto stopped = std::async(std::launch::async, [] { stop_presence(); });
        // Ten steps of 25 ms make the 250 ms round. Waiting for both sleepers before a step keeps
        // either from missing one.
        for (int step = 0; step < 10; ++step) {
            EXPECT_TRUE(DrivenClock::wait_for_sleepers(2)) << "step " << step;
            DrivenClock::advance_ms(25);
        }
        if (after_round) after_round();
        // The stop's own thread adds one to the count. With 3 threads before, there are 4 while
        // both live, and 3 once the presence thread has ended, though the clock stands still.
        EXPECT_TRUE(TestSupport::Eventually([&] { return thread_count() < threads_with_presence + 1; }))
            << "the presence thread did not end after the round";
        play_until_stopped(stopped);
        return (Win::SteadyClockNs() - started) / 1'000'000;
    }

    std::size_t threads_at_start_ = 0;
    Win::TemporaryMachine machine_;
    // Lies in machine_'s scratch folder, so it must be declared after machine_.
    DiscordRuntime runtime_{machine_.Scratch() / "runtime"};
    DrivenClock clock_;
    std::mutex mutex_;
    util::Json status_ = {{"online", true}, {"players", 12}};
    int status_calls_ = 0;
};

TEST_F(PresenceTest, HandshakesSetsTheActivityAtOnceAndClearsItOnStop) {
    FakeDiscordClient client(runtime_.pipe(0), Behaviour::Answer);
    ASSERT_TRUE(start());
    // The clock has not been moved yet: handshake and first activity may not wait for a round.
    ASSERT_TRUE(client.wait_for_frames(2));
    std::vector<testing_support::IpcFrame> frames = client.frames();
    EXPECT_EQ(testing_support::ipc_frame_bytes(frames[0].op, frames[0].body),
              testing_support::ipc_frame_bytes(0, R"({"v":1,"client_id":")" +
                                                      std::string(online::discord_application_id()) + "\"}"));
    util::Json command = frames[1].json();
    EXPECT_EQ(frames[1].op, 1u);
    EXPECT_EQ(command["cmd"], "SET_ACTIVITY");
    EXPECT_EQ(command["args"]["pid"], Win::GetCurrentProcessId());
    EXPECT_EQ(command["args"]["activity"], build_activity({nullptr, kButton, kWatchStart, nullptr}, "Игроков: 12/500"));

    // The clearing command must arrive while the clock stands at the round's end, before the stop
    // makes its next check.
    stop_during_round([&] { EXPECT_TRUE(client.wait_for_frames(3)); });
    frames = client.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].json()["args"]["activity"], nullptr);
    // The clearing went over the connection already open, not over a new one.
    EXPECT_EQ(client.connections(), 1);
}

TEST_F(PresenceTest, AClientOnTheThirdPipeIsReachedAfterTwoFailedOpens) {
    FakeDiscordClient client(runtime_.pipe(2), Behaviour::Answer);
    ASSERT_TRUE(start());
    ASSERT_TRUE(client.wait_for_frames(2));
    EXPECT_EQ(client.frames()[1].json()["cmd"], "SET_ACTIVITY");
}

TEST_F(PresenceTest, ARefusedHandshakeMovesOnToTheNextPipe) {
    FakeDiscordClient refusing(runtime_.pipe(0), Behaviour::RefuseHandshake);
    FakeDiscordClient client(runtime_.pipe(1), Behaviour::Answer);
    ASSERT_TRUE(start());
    ASSERT_TRUE(client.wait_for_frames(2));
    // The refusing client got the handshake and no activity after it.
    EXPECT_EQ(refusing.frames().size(), 1u);
    EXPECT_EQ(refusing.frames()[0].op, 0u);
}

TEST_F(PresenceTest, WithoutAClientAllTenPipesAreTriedEvery15SecondsAndAStopEndsTheRound) {
    FakeDiscordClient last(runtime_.pipe(9), Behaviour::HangUp);  // reached only after 0 to 8 failed
    ASSERT_TRUE(start());
    ASSERT_TRUE(last.wait_for_connections(1));
    // 14750 ms is 59 rounds, one short of the 15 s retry. Waiting for the sleeper afterwards lets
    // the last of them finish, so an early attempt would show in the count.
    ASSERT_TRUE(DrivenClock::play(14750, 250));
    ASSERT_TRUE(DrivenClock::wait_for_sleepers(1));
    EXPECT_EQ(last.connections(), 1);
    ASSERT_TRUE(DrivenClock::play(250, 250));
    ASSERT_TRUE(last.wait_for_connections(2));
    // The status is not asked for while no client is connected.
    EXPECT_EQ(status_calls(), 0);

    EXPECT_LE(stop_during_round(), 275);  // the round's end, and the stop's next check
    // The stop ended the thread without another attempt to connect.
    EXPECT_EQ(last.connections(), 2);
}

TEST_F(PresenceTest, TheActivityIsSentAgainEveryMinute) {
    FakeDiscordClient client(runtime_.pipe(0), Behaviour::Answer);
    ASSERT_TRUE(start());
    ASSERT_TRUE(client.wait_for_frames(2));
    // 239 rounds, one short of the minute; the next 250 ms bring the second activity.
    ASSERT_TRUE(DrivenClock::play(59750, 250));
    ASSERT_TRUE(DrivenClock::wait_for_sleepers(1));
    EXPECT_EQ(client.frames().size(), 2u);
    // Changed just before the resend, which shows that the status is asked for anew and not kept
    // from the first activity.
    set_status({{"online", false}});
    ASSERT_TRUE(DrivenClock::play(250, 250));
    ASSERT_TRUE(client.wait_for_frames(3));
    EXPECT_EQ(client.frames()[2].json()["args"]["activity"]["state"], "Сервер оффлайн");
    // One call for each activity sent, none in the rounds between.
    EXPECT_EQ(status_calls(), 2);
}

TEST_F(PresenceTest, ALostConnectionIsRetried15SecondsLater) {
    FakeDiscordClient client(runtime_.pipe(0), Behaviour::DropAfterFirstCommand);
    ASSERT_TRUE(start());
    ASSERT_TRUE(client.wait_for_frames(2));
    ASSERT_TRUE(DrivenClock::play(60000, 250));  // the minute's activity finds the pipe closed
    // The 15 s count from the failed send at 60 s, not from the moment the client dropped the
    // pipe.
    ASSERT_TRUE(DrivenClock::play(14750, 250));
    ASSERT_TRUE(DrivenClock::wait_for_sleepers(1));
    EXPECT_EQ(client.connections(), 1);
    ASSERT_TRUE(DrivenClock::play(250, 250));
    ASSERT_TRUE(client.wait_for_connections(2));
    // Two frames from the first connection and two from the second, so the third frame is the new
    // handshake.
    ASSERT_TRUE(client.wait_for_frames(4));  // a new handshake and the activity
    EXPECT_EQ(client.frames()[2].op, 0u);
}

TEST_F(PresenceTest, AStopWhileTheClientIsSilentReturnsAfterOneAndAHalfSeconds) {
    FakeDiscordClient client(runtime_.pipe(0), Behaviour::HoldCommandReplies);
    ASSERT_TRUE(start());
    ASSERT_TRUE(client.wait_for_frames(2));  // the activity waits for its reply

    std::int64_t started = Win::SteadyClockNs();
    auto stopped = std::async(std::launch::async, [] { stop_presence(); });
    int steps = 0;
    // The presence thread is blocked in the pipe and not on the clock, so the one sleeper is the
    // stop. It must still be waiting before each of the 60 steps, and 60 times 25 ms is 1500 ms.
    for (; steps < 60; ++steps) {
        bool sleeping = DrivenClock::wait_for_sleepers(1);
        bool returned = stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        EXPECT_TRUE(sleeping && !returned) << "step " << steps;
        if (!sleeping || returned) break;
        DrivenClock::advance_ms(25);
    }
    EXPECT_EQ(steps, 60);
    // Waits in real time, so that the clock stays at 1500 ms for the exact comparison below; with
    // the future ready, play_until_stopped() returns without moving it.
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    play_until_stopped(stopped);
    EXPECT_EQ((Win::SteadyClockNs() - started) / 1'000'000, 1500);

    // The released thread ends once the pipe answers: it clears the presence on its way out.
    client.release();
    ASSERT_TRUE(DrivenClock::play(250, 250));
    ASSERT_TRUE(client.wait_for_frames(3));
    EXPECT_EQ(client.frames()[2].json()["args"]["activity"], nullptr);
}

TEST_F(PresenceTest, NoncesCountOnAcrossPresenceThreadsAndOneThreadRunsAtATime) {
    FakeDiscordClient client(runtime_.pipe(0), Behaviour::Answer);
    ASSERT_TRUE(start());
    // Refused while the first thread runs; the same call succeeds below once that thread has been
    // stopped.
    EXPECT_FALSE(start());
    ASSERT_TRUE(client.wait_for_frames(2));
    stop_during_round([&] { EXPECT_TRUE(client.wait_for_frames(3)); });
    ASSERT_TRUE(start());
    // Three frames of the first thread, then the second's handshake and activity; its clearing is
    // the sixth.
    ASSERT_TRUE(client.wait_for_frames(5));
    stop_during_round([&] { EXPECT_TRUE(client.wait_for_frames(6)); });

    std::vector<std::string> nonces;
    for (const auto& frame : client.frames()) {
        if (frame.op == 1) nonces.push_back(frame.json()["nonce"]);
    }
    // Six frames less two handshakes, which are op 0: an activity and a clearing from each thread.
    ASSERT_EQ(nonces.size(), 4u);
    std::string prefix = "vantorel-" + std::to_string(Win::GetCurrentProcessId()) + "-";
    ASSERT_TRUE(nonces[0].starts_with(prefix));
    std::uint64_t first = std::stoull(nonces[0].substr(prefix.size()));
    // The first number is read, not assumed, since earlier tests in this process may have used
    // some. If it is 7, the others must be 8, 9 and 10, with no restart at the second thread.
    for (std::size_t i = 1; i < nonces.size(); ++i) EXPECT_EQ(nonces[i], prefix + std::to_string(first + i));
}

}  // namespace
}  // namespace discord
