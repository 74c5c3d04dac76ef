// The factions across processes: the game server sends the faction state, a dispatch call, the
// local player's health, the wardrobe's list and the downed state, and the stand-in game with the
// plug-in and the bundle's scripts shows them and sends the player's commands. One session without
// the in-game browser (notes, map pin, ink death screen, the rank's set without a window) and one
// with the browser over Debian's Chromium (the `death` and `fward` pages).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/json_lines.h"
#include "tests/support/session_game.h"

namespace FactionsProcess {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Vantorel::Testing::GameServerProcess;

constexpr int kKeyE = 0x45;
constexpr int kKeyG = 0x47;

const std::string kDuty = "DUTY|12|police|1|NCPD|Офицер|gov";
const std::string kCall = "CALL|5|police|100|200|10|Стрельба у бара";
// A wardrobe list that asks to open the window, with one item of the rank.
const std::string kWardrobe = "FWARD|1|12|NCPD|Офицер|2|1|1|1|-~I|Items.Police_Jacket|OuterChest:0|1|Рекрут|0";
const std::string kDowned = "DOWNED|120|2|0|||Ann|0";

const std::string kDutyNote = "on-screen message for 4.0 s: NCPD: на смене, Офицер";
const std::string kCallNote = "on-screen message for 8.0 s: 911 #5 Стрельба у бара";

// The local player's health as the server applies it: 1 of 100 without damage.
std::string LowHealthAt(double at) {
    return json{{"at", at}, {"kind", "LocalPlayerHealth"}, {"health", 1}, {"maxHealth", 100}, {"damage", 0}}.dump() + "\n";
}

// The player presses G and, half a second later, E, every second from the first second on, so
// that presses come before and after each text whenever the login lands.
std::string GThenEEverySecond() {
    std::string events;
    for (int at = 60; at < 60 * 240; at += 60) {
        for (auto [key, frame] : {std::pair{kKeyG, at}, std::pair{kKeyE, at + 30}}) {
            for (bool down : {true, false})
                events += json{{"at", frame + (down ? 0 : 1)}, {"key", {{"vk", key}, {"down", down}}}}.dump() + "\n";
        }
    }
    return events;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The server's time of the first log line that `wanted` picks; -1 when none does.
double FirstTime(const GameServerProcess& server, const std::function<bool(const json&)>& wanted) {
    for (const json& line : server.LogLines()) {
        if (wanted(line)) return line["t"].get<double>();
    }
    return -1;
}

double TimeSent(const GameServerProcess& server, const std::string& name, const std::string& text) {
    return FirstTime(server, [&](const json& line) {
        return line.value("event", "") == "sent" && line.value("name", "") == name &&
               (text.empty() || (line.contains("fields") && line["fields"].value("text", "") == text));
    });
}

double TimeReceived(const GameServerProcess& server, const std::string& text) {
    return FirstTime(server, [&](const json& line) {
        return line.value("event", "") != "sent" && line.contains("fields") && line["fields"].value("text", "") == text;
    });
}

// The texts the scripts set on ink texts, in order.
std::vector<std::string> InkTexts(const std::vector<json>& calls) {
    std::vector<std::string> texts;
    for (const json& call : calls) {
        if (call["function"] == "SetText" && call["class"] == "inkText") texts.push_back(call["args"][0].get<std::string>());
    }
    return texts;
}

// The events the scripts emitted to the page, in order.
std::vector<std::string> PageEvents(const std::vector<json>& calls) {
    std::vector<std::string> events;
    for (const json& arguments : TestSupport::ArgumentsOf(calls, "VantorelUI_Emit")) events.push_back(arguments[0].get<std::string>());
    return events;
}

size_t Count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

// What a session left behind, kept for its suite's tests; the suites run one after the other, each
// filling it in its SetUpTestSuite.
class FactionsSession : public testing::Test {
protected:
    // Stops the game once `done` holds (or the patience ran out) and keeps what it left.
    static void PlayUntil(TestSupport::ChildProcess& running, const fs::path& calls, const std::function<bool()>& done) {
        TestSupport::StoppedGame stopped = TestSupport::StopWhen(running, done, std::chrono::seconds(240));
        reached_ = stopped.reached;
        result_ = stopped.result;
        received_ = TestSupport::ReceivedCharacterTexts(*server_);
        calls_ = TestSupport::ReadJsonLines(calls);
    }

    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(reached_) << result_.output;
        EXPECT_EQ(result_.exitCode, 0) << result_.output;
        EXPECT_EQ(TestSupport::ScriptFaults(result_.output), "") << result_.output;
    }

    static inline std::unique_ptr<TestSupport::ScriptedServer> server_;
    static inline bool reached_ = false;
    static inline TestSupport::ChildResult result_;
    static inline std::vector<std::string> received_;
    static inline std::vector<json> calls_;
};

// Without the browser: the shipped options with the browser off.
class InkSession : public FactionsSession {
protected:
    static void SetUpTestSuite() {
        std::string script = TestSupport::TextScript("CharacterText", {{3, kDuty}, {4, kCall}, {6, kWardrobe}, {8, kDowned}}) + LowHealthAt(5);
        server_ = std::make_unique<TestSupport::ScriptedServer>("factions_ink.jsonl", script, std::vector<std::string>{});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundle(game, "FactionsTests", {});
        fs::path events = game.Path() / "player_events.jsonl";
        std::ofstream(events) << GThenEEverySecond();
        fs::path calls = game.Path() / "engine_calls.jsonl";
        std::unique_ptr<TestSupport::ChildProcess> running =
            game.Start({"--fps", "60", "--engine-calls", calls.string(), "--player-events", events.string()},
                       TestSupport::ServedBy(*server_, "tok-factions-ink"));
        // The game's output can lag behind what reached the server: the wait asks for the last
        // command at the server and for the call's note in the output.
        PlayUntil(*running, calls, [&running] {
            return Holds(TestSupport::ReceivedCharacterTexts(*server_), "CMD|/downed_call") &&
                   running->OutputSoFar().find(kCallNote) != std::string::npos;
        });
    }
};

TEST_F(InkSession, GoingOnDutyShowsTheFactionAndRank) {
    EXPECT_NE(result_.output.find(kDutyNote), std::string::npos) << result_.output;
}

TEST_F(InkSession, ACallIsPinnedOneMetreAboveItsPlaceAndAnnounced) {
    EXPECT_NE(result_.output.find(kCallNote), std::string::npos) << result_.output;
    // The pin the map module logged: the game's variant HuntForPsycho (8) for the police.
    std::vector<std::string> pins;
    for (const json& arguments : TestSupport::ArgumentsOf(calls_, "Log")) {
        std::string line = arguments[0].get<std::string>();
        if (line.starts_with("[map] pin ") && line.find(" variant 8 ") != std::string::npos) pins.push_back(line);
    }
    ASSERT_EQ(pins.size(), 1u) << result_.output;
    std::istringstream in(pins[0].substr(pins[0].find(" at ") + 4));
    float x = 0, y = 0, z = 0;
    std::string exists;
    in >> x >> y >> z >> exists;
    EXPECT_FLOAT_EQ(x, 100.0f);
    EXPECT_FLOAT_EQ(y, 200.0f);
    EXPECT_FLOAT_EQ(z, 11.0f);
    EXPECT_EQ(exists, "exists=true");
}

TEST_F(InkSession, TheMenuKeyAsksTheServerWhoIsNear) {
    EXPECT_TRUE(Holds(received_, "CMD|/jobs_near")) << result_.output;
}

TEST_F(InkSession, HealthAtTheFloorFromTheServerReportsTheLocalPlayerDown) {
    double health = TimeSent(*server_, "LocalPlayerHealth", "");
    double report = TimeReceived(*server_, "CMD|/downed_self");
    ASSERT_GE(health, 0);
    ASSERT_GE(report, 0) << result_.output;
    EXPECT_GT(report, health) << "reported while the health was full";
    EXPECT_EQ(Count(received_, "CMD|/downed_self"), 1u) << "reported again before the server answered";
}

TEST_F(InkSession, ADownedTextDrawsTheInkDeathScreenAndThenECallsTheMedics) {
    std::vector<std::string> texts = InkTexts(calls_);
    EXPECT_TRUE(Holds(texts, "БЕЗ СОЗНАНИЯ")) << result_.output;
    EXPECT_TRUE(Holds(texts, "TRAUMA TEAM INTERNATIONAL"));
    EXPECT_TRUE(Holds(texts, "Пульс 16   NRN.FAILURE 0120"));
    double downed = TimeSent(*server_, "CharacterText", kDowned);
    double call = TimeReceived(*server_, "CMD|/downed_call");
    ASSERT_GE(downed, 0);
    EXPECT_GT(call, downed) << "E called the medics before the player was down";
    EXPECT_EQ(Count(PageEvents(calls_), "death:update"), 0u);
}

TEST_F(InkSession, AWardrobeListAskingToOpenWithoutThePageIssuesTheRanksSet) {
    EXPECT_TRUE(Holds(received_, "CMD|/fw rank")) << result_.output;
    EXPECT_FALSE(Holds(received_, "CMD|/fw open"));
    EXPECT_EQ(Count(PageEvents(calls_), "fward:open"), 0u);
}

// With the browser: the shipped options and the bundle's pages. The login is answered late so
// that the page has loaded before the first text; the server then sends five DOWNED updates,
// more than the three that a silent page is allowed, and then the wardrobe's list. The updates
// come 3 s apart so that a long frame of a loaded machine does not bunch three of them before the
// page's answer to the first is read.
class PageSession : public FactionsSession {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists("/usr/bin/chromium")) return;
        std::vector<std::pair<double, std::string>> texts;
        for (int i = 0; i < 5; ++i) texts.emplace_back(10 + 3 * i, "DOWNED|" + std::to_string(120 - 3 * i) + "|2|0|||Ann|0");
        texts.emplace_back(24, kWardrobe);
        server_ = std::make_unique<TestSupport::ScriptedServer>("factions_page.jsonl", TestSupport::TextScript("CharacterText", texts),
                                                                std::vector<std::string>{"--login-delay", "15"});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundleWithPages(game, "FactionsTests", VANTOREL_UI_DIR);
        fs::path calls = game.Path() / "engine_calls.jsonl";
        std::unique_ptr<TestSupport::ChildProcess> running =
            TestSupport::StartWithBrowser(game, "", *server_, "tok-factions-page", {"--engine-calls", calls.string()});
        PlayUntil(*running, calls, [&calls] { return Holds(PageEvents(TestSupport::ReadJsonLines(calls)), "fward:open"); });
    }

    void SetUp() override {
        if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
        FactionsSession::SetUp();
    }
};

TEST_F(PageSession, DownedUpdatesStayOnThePageWhileItAnswers) {
    std::vector<std::string> events = PageEvents(calls_);
    // Had the page not answered, the third update would have closed it for ink.
    EXPECT_EQ(Count(events, "death:update"), 5u) << result_.output;
    EXPECT_EQ(Count(events, "death:close"), 0u);
    EXPECT_FALSE(Holds(InkTexts(calls_), "БЕЗ СОЗНАНИЯ")) << "the ink death screen was built";
}

TEST_F(PageSession, AWardrobeListAskingToOpenOpensThePage) {
    std::vector<json> opened = TestSupport::ArgumentsOf(calls_, "VantorelUI_Emit");
    auto open = std::find_if(opened.begin(), opened.end(), [](const json& arguments) { return arguments[0] == "fward:open"; });
    ASSERT_NE(open, opened.end());
    json data = json::parse((*open)[1].get<std::string>());
    EXPECT_EQ(data["faction"], "NCPD");
    ASSERT_EQ(data["items"].size(), 1u);
    EXPECT_EQ(data["items"][0]["slot"], "OuterChest:0");
    EXPECT_FALSE(Holds(received_, "CMD|/fw rank")) << "the rank's set was issued beside the window";
}

}  // namespace
}  // namespace FactionsProcess
