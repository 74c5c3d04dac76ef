// The character session across processes: the game server sends the account's characters, the
// stand-in game with the plug-in and the bundle's scripts in its game folder shows them, and the
// choice goes back to the server. One session without the in-game browser (the ink screen,
// autoplay and the greeting after SELECTED) and one with the browser runtime stand-in over
// Debian's Chromium (the `chars` page, picked and played with the mouse).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/eventually.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/json_lines.h"
#include "tests/support/session_game.h"

namespace CharactersProcess {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Vantorel::Testing::GameServerProcess;

const std::string kAnn = "7|Ann|Lee|f|||0|texas|12";
const std::string kMax = "9|Max|Orlov|m|Бывший коп||0|ussr|34";
const std::string kList = "LIST|3~" + kAnn + "~" + kMax;
const std::string kGreeting = "Добро пожаловать в Найт-Сити, Max Orlov";
// The last stage points: the vista kept when no vista has ground under it (this world has none),
// and the street spawn point kept likewise.
constexpr float kLastVista[] = {-656.5038f, 798.4439f, 132.28801f};
constexpr float kLastSpawn[] = {-1458.282f, -121.440384f, 31.13163f};

// What a game left behind once it was stopped.
struct Played {
    TestSupport::ChildResult result;
    std::vector<json> calls;   // each native call the scripts made
    std::vector<json> frames;  // the world after each frame (when dumped)

    const std::string& Output() const { return result.output; }

    // The texts that the scripts set on ink text widgets.
    std::vector<std::string> InkTexts() const {
        std::vector<std::string> texts;
        for (const json& call : calls) {
            if (call["function"] == "SetText" && call["class"] == "inkText")
                texts.push_back(call["args"][0].get<std::string>());
        }
        return texts;
    }

    // The states the scripts sent to the `chars` page with "chars:open" and "chars:data", parsed.
    std::vector<json> PageStates() const {
        std::vector<json> states;
        for (const json& call : calls) {
            if (call["function"] != "VantorelUI_Emit")
                continue;
            const std::string event = call["args"][0].get<std::string>();
            if (event == "chars:open" || event == "chars:data")
                states.push_back(json::parse(call["args"][1].get<std::string>()));
        }
        return states;
    }
};

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The server's time of the first log line that is `event` ("sent" or received) with that text; -1
// when there is none.
double TimeOfText(const GameServerProcess& server, bool sent, const std::string& text) {
    for (const json& line : server.LogLines()) {
        bool isSent = line.value("event", "") == "sent";
        if (isSent == sent && line.contains("fields") && line["fields"].value("text", "") == text)
            return line["t"].get<double>();
    }
    return -1;
}

fs::path WorldDump(const TestSupport::GameFolder& game) {
    return game.Path() / "world_dump.jsonl";
}

// The game started, stopped with SIGTERM once `waitFor` has waited for what the test needs (or
// given up), and read; `dumpWorld` keeps the world after each frame.
Played PlayUntil(const TestSupport::GameFolder& game, std::vector<std::string> hostArguments,
                 bool dumpWorld, const GameServerProcess& server,
                 const std::function<bool(TestSupport::ChildProcess&)>& waitFor) {
    fs::path calls = game.Path() / "engine_calls.jsonl";
    fs::path frames = WorldDump(game);
    hostArguments.insert(hostArguments.end(), {"--fps", "60", "--engine-calls", calls.string()});
    if (dumpWorld)
        hostArguments.insert(hostArguments.end(), {"--dump-world", frames.string()});
    std::unique_ptr<TestSupport::ChildProcess> running =
        game.Start(hostArguments, TestSupport::ServedBy(server, "tok-chars"));
    bool finished = waitFor(*running);
    running->Signal(SIGTERM);
    Played played;
    played.result = running->Wait();
    EXPECT_TRUE(finished) << "the session did not get there in time\n" << played.result.output;
    played.calls = TestSupport::ReadJsonLines(calls);
    played.frames = TestSupport::ReadJsonLines(frames);
    return played;
}

float HorizontalApart(const json& entity, const float* point) {
    return std::hypot(entity["x"].get<float>() - point[0], entity["y"].get<float>() - point[1]);
}

// The player in the last frame that the running game has written whole; null before the first.
json PlayerNow(const fs::path& frames) {
    std::ifstream in(frames, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = text.rfind('\n');
    if (end == std::string::npos)
        return nullptr;
    size_t start = text.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return TestSupport::PlayerIn(json::parse(text.substr(start, end - start)));
}

void ExpectCleanScripts(const Played& played) {
    EXPECT_EQ(played.result.exitCode, 0) << played.Output();
    EXPECT_EQ(TestSupport::ScriptFaults(played.Output()), "") << played.Output();
    EXPECT_EQ(played.Output().find("has no engine body here"), std::string::npos) << played.Output();
}

// Without the browser: the ink screen. The list comes every second for a while, so that one of
// them finds the screen open however slowly the game comes up (autoplay waits for the list and a
// screen); SELECTED comes well after the autoplay's SELECT.
class InkScreenSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::pair<double, std::string>> lines;
        for (int second = 2; second <= 10; ++second)
            lines.emplace_back(second, kList);
        lines.emplace_back(2.5, "AUTOPLAY|2");
        lines.emplace_back(14, "SELECTED|" + kMax);
        script_ = GameServerProcess::WriteScript("characters-ink.jsonl",
                                                 TestSupport::TextScript("CharacterText", lines));
        server_ = std::make_unique<GameServerProcess>(
            std::vector<std::string>{"--script", script_.string()});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundle(game, "CharacterTests", {});
        // The greeting, then the search of the street spawn points to their end.
        fs::path frames = WorldDump(game);
        played_ = std::make_unique<Played>(
            PlayUntil(game, {}, true, *server_, [&frames](TestSupport::ChildProcess& running) {
                return running.WaitForOutput(kGreeting, std::chrono::seconds(120)) &&
                       TestSupport::Eventually(
                           [&] {
                               json player = PlayerNow(frames);
                               return !player.is_null() &&
                                      HorizontalApart(player, kLastSpawn) < 0.5f;
                           },
                           std::chrono::seconds(60), std::chrono::milliseconds(100));
            }));
    }

    static void TearDownTestSuite() {
        played_.reset();
        server_.reset();
        fs::remove(script_);
    }

    void SetUp() override {
        ASSERT_TRUE(played_);
        ExpectCleanScripts(*played_);
    }

    static inline fs::path script_;
    static inline std::unique_ptr<GameServerProcess> server_;
    static inline std::unique_ptr<Played> played_;
};

TEST_F(InkScreenSession, TheInkScreenOpensAndDrawsBothCharacters) {
    std::vector<std::string> texts = played_->InkTexts();
    for (const char* text : {"Выбор персонажа", "Ann Lee", "Max Orlov", "ID #12   Республика Техас",
                             "ID #34   СССР"}) {
        EXPECT_TRUE(Holds(texts, text)) << text;
    }
    EXPECT_TRUE(played_->PageStates().empty()) << "no page without the browser";
}

TEST_F(InkScreenSession, TheScreenAsksForTheListAndAutoplaySelectsTheSecondCharacterOnce) {
    std::vector<std::string> received = TestSupport::ReceivedCharacterTexts(*server_);
    EXPECT_TRUE(Holds(received, "LIST"));
    std::vector<std::string> selects;
    for (const std::string& text : received) {
        if (text.starts_with("SELECT|"))
            selects.push_back(text);
    }
    EXPECT_EQ(selects, std::vector<std::string>{"SELECT|9"});
}

TEST_F(InkScreenSession, TheServersSelectedAfterTheChoiceGreetsThePlayerByName) {
    double selected = TimeOfText(*server_, true, "SELECTED|" + kMax);
    double chosen = TimeOfText(*server_, false, "SELECT|9");
    ASSERT_GE(chosen, 0);
    EXPECT_GT(selected, chosen) << "the SELECTED answers the choice";
    EXPECT_NE(played_->Output().find("on-screen message for 5.0 s: " + kGreeting),
              std::string::npos)
        << played_->Output();
}

// The stage behind the screen: the player waits on the last vista (no ground under any) and enters
// the city on the last street spawn point once the character is selected.
TEST_F(InkScreenSession, ThePlayerWaitsOnTheVistaAndEntersTheCityAtTheSpawnPoint) {
    ASSERT_FALSE(played_->frames.empty());
    bool onVista = false;
    for (const json& frame : played_->frames) {
        if (HorizontalApart(TestSupport::PlayerIn(frame), kLastVista) < 0.5f)
            onVista = true;
    }
    EXPECT_TRUE(onVista);
    const json& last = TestSupport::PlayerIn(played_->frames.back());
    EXPECT_LT(HorizontalApart(last, kLastSpawn), 0.5f) << last.dump();
}

// With the browser: the `chars` page. The login is answered late, so that the page is ready before
// the screen opens; the list comes soon after. The player clicks the second card (a pick) and its
// Play button, again and again until the choice has reached the server twice (the first Play may
// come right after the list, with no pick on the cards before it; the second has one before it):
// the page's layout on the 1280x720 window puts them at these client points.
constexpr int kSecondCard[] = {640, 574};
constexpr int kSecondPlay[] = {622, 640};

std::string Clicks() {
    std::string events;
    auto click = [&events](int at, const int* point) {
        json place = {{"x", point[0]}, {"y", point[1]}};
        events += json{{"at", at}, {"mouse", place}}.dump() + "\n";
        for (bool down : {true, false}) {
            json press = place;
            press["button"] = "left";
            press["down"] = down;
            events += json{{"at", at + (down ? 1 : 2)}, {"mouse", press}}.dump() + "\n";
        }
    };
    for (int at = 60; at < 6000; at += 60) {
        click(at, kSecondCard);
        click(at + 30, kSecondPlay);
    }
    return events;
}

class PageSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists("/usr/bin/chromium"))
            return;
        script_ = GameServerProcess::WriteScript(
            "characters-page.jsonl", TestSupport::TextScript("CharacterText", {{2, kList}}));
        server_ = std::make_unique<GameServerProcess>(
            std::vector<std::string>{"--login-delay", "15", "--script", script_.string()});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundleWithPages(game, "CharacterTests", VANTOREL_UI_DIR);
        fs::path clicks = game.Path() / "player_events.jsonl";
        std::ofstream(clicks) << Clicks();
        played_ = std::make_unique<Played>(PlayUntil(
            game, {"--browser", "chromium", "--player-events", clicks.string()}, false, *server_,
            [](TestSupport::ChildProcess&) {
                return TestSupport::Eventually(
                    [] {
                        std::vector<std::string> received = TestSupport::ReceivedCharacterTexts(*server_);
                        return std::count(received.begin(), received.end(), "SELECT|9") >= 2;
                    },
                    std::chrono::seconds(240), std::chrono::milliseconds(100));
            }));
    }

    static void TearDownTestSuite() {
        played_.reset();
        server_.reset();
        if (!script_.empty())
            fs::remove(script_);
    }

    void SetUp() override {
        if (!fs::exists("/usr/bin/chromium"))
            GTEST_SKIP() << "chromium is not installed";
        ASSERT_TRUE(played_);
        ExpectCleanScripts(*played_);
        ASSERT_NE(played_->Output().find("[webui] page loaded, status 200"), std::string::npos)
            << played_->Output();
    }

    static inline fs::path script_;
    static inline std::unique_ptr<GameServerProcess> server_;
    static inline std::unique_ptr<Played> played_;
};

TEST_F(PageSession, ThePageGetsBothCharactersAndAcknowledgesSoNoInkScreenDraws) {
    bool both = false;
    for (const json& state : played_->PageStates()) {
        if (state["loaded"] != true || state["chars"].size() != 2)
            continue;
        EXPECT_EQ(state["max"], 3);
        EXPECT_EQ(state["chars"][0]["name"], "Ann Lee");
        EXPECT_EQ(state["chars"][0]["origin"], "Республика Техас");
        EXPECT_EQ(state["chars"][1]["name"], "Max Orlov");
        EXPECT_EQ(state["chars"][1]["pid"], "#34");
        EXPECT_EQ(state["chars"][1]["story"], "Бывший коп");
        both = true;
    }
    EXPECT_TRUE(both) << "no state with the two characters went to the page";
    const std::string& output = played_->Output();
    EXPECT_EQ(output.find("the character page did not answer"), std::string::npos) << output;
    std::vector<std::string> texts = played_->InkTexts();
    EXPECT_FALSE(Holds(texts, "Ann Lee") || Holds(texts, "Max Orlov"))
        << "the ink screen drew the list";
}

TEST_F(PageSession, APickAndPlayOnThePageSendTheChoiceOfThatCharacter) {
    bool picked = false;
    for (const json& state : played_->PageStates()) {
        if (state["sel"] == 1)
            picked = true;
    }
    EXPECT_TRUE(picked) << "the pick of the second card did not reach the game";
    std::vector<std::string> received = TestSupport::ReceivedCharacterTexts(*server_);
    EXPECT_TRUE(Holds(received, "SELECT|9"));
    for (const std::string& text : received) {
        if (text.starts_with("SELECT|")) {
            EXPECT_EQ(text, "SELECT|9") << "only the played card is chosen";
        }
    }
}

}  // namespace
}  // namespace CharactersProcess
