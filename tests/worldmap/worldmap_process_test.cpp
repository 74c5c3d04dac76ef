// The places across processes: the game server sends the places of the city, the stand-in game
// with the plug-in and the bundle's scripts pins them on its map, its world loads drop the pins and
// the places bring them back, and the map key opens the game's world map inside the session's
// frame; with the in-game browser and the own map switched on, the map key opens the page's map and
// Escape in the page closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/eventually.h"
#include "tests/support/game_folder.h"
#include "tests/support/json_lines.h"
#include "tests/support/session_game.h"

namespace WorldMapProcess {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kMapKey = 0x4D;  // M
constexpr int kEscape = 0x1B;
const std::string kReceived = "places: received 3, registered 3";
// A police station, a bar and a gang's territory: a zone of 50 m round its centre.
const std::string kPlaces =
    "PLACES~1|police|police|100|200|10|Участок на Джапантауне~2|bar|bar|-50|60|2|Афтерлайф"
    "~3|other|gang|300|-400|5|Территория|250,200,60|zone|territory|50|";

// A pin the scripts logged when they registered it.
struct LoggedPin {
    int variant = 0;
    float x = 0, y = 0, z = 0;
};

// The player presses the map key every second and a new world streams in every two seconds, from
// the first second to the session's end, so that both come after the places whenever they arrive.
// The player stands in Watson from the start.
std::string PlayerEvents() {
    std::string events = json{{"at", 1}, {"district", "Уотсон"}}.dump() + "\n";
    for (int at = 60; at < 60 * 180; at += 60) {
        for (bool down : {true, false})
            events += json{{"at", at + (down ? 0 : 1)}, {"key", {{"vk", kMapKey}, {"down", down}}}}.dump() + "\n";
        if (at % 120 == 0)
            events += json{{"at", at + 30}, {"worldLoad", true}}.dump() + "\n";
    }
    return events;
}

// Waits for `count` occurrences of the text after `from` in the game's output.
bool WaitForTimes(TestSupport::ChildProcess& game, size_t from, const std::string& text, int count) {
    for (int i = 0; i < count; ++i) {
        if (!game.WaitForOutputAfter(from, text, std::chrono::seconds(60)))
            return false;
        from = game.OutputSoFar().find(text, from) + text.size();
    }
    return true;
}

class PlacesSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<TestSupport::ScriptedServer>(
            "worldmap.jsonl", TestSupport::TextScript("CharacterText", {{3, kPlaces}}), std::vector<std::string>{});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundle(game, "WorldMapTests", {});
        fs::path events = game.Path() / "player_events.jsonl";
        std::ofstream(events) << PlayerEvents();
        fs::path calls = game.Path() / "engine_calls.jsonl";
        std::unique_ptr<TestSupport::ChildProcess> running =
            game.Start({"--fps", "60", "--engine-calls", calls.string(), "--player-events", events.string()},
                       TestSupport::ServedBy(*server_, "tok-worldmap"));
        // The places, the pins brought back after a world load, then two openings of the map.
        reachedTheEnd_ = running->WaitForOutput(kReceived, std::chrono::seconds(120));
        size_t received = running->OutputSoFar().find(kReceived);
        reachedTheEnd_ = reachedTheEnd_ && running->WaitForOutputAfter(received, "places: pin of 3 registered again") &&
                         WaitForTimes(*running, received, "menu OpenMapMenu", 2);
        running->Signal(SIGTERM);
        result_ = running->Wait();
        calls_ = TestSupport::ReadJsonLines(calls);
    }

    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(reachedTheEnd_) << result_.output;
        EXPECT_EQ(result_.exitCode, 0) << result_.output;
        EXPECT_EQ(TestSupport::ScriptFaults(result_.output), "") << result_.output;
        EXPECT_EQ(result_.output.find("has no engine body here"), std::string::npos) << result_.output;
    }

    // The scripts' log lines, in order.
    static std::vector<std::string> Logged() {
        std::vector<std::string> lines;
        for (const json& arguments : TestSupport::ArgumentsOf(calls_, "Log"))
            lines.push_back(arguments[0].get<std::string>());
        return lines;
    }

    // The pins logged before the places' line: the places' own and their borders.
    static std::vector<LoggedPin> PinsOfThePlaces() {
        std::vector<LoggedPin> pins;
        for (const std::string& line : Logged()) {
            if (line == kReceived)
                return pins;
            if (!line.starts_with("[map] pin "))
                continue;
            std::istringstream in(line.substr(line.find(" variant ") + 9));
            LoggedPin pin;
            std::string at;
            in >> pin.variant >> at >> pin.x >> pin.y >> pin.z;
            pins.push_back(pin);
        }
        return {};
    }

    // The texts the scripts set on ink texts, in order.
    static std::vector<std::string> InkTexts() {
        std::vector<std::string> texts;
        for (const json& call : calls_) {
            if (call["function"] == "SetText" && call["class"] == "inkText")
                texts.push_back(call["args"][0].get<std::string>());
        }
        return texts;
    }

    static inline std::unique_ptr<TestSupport::ScriptedServer> server_;
    static inline bool reachedTheEnd_ = false;
    static inline TestSupport::ChildResult result_;
    static inline std::vector<json> calls_;
};

TEST_F(PlacesSession, ThePlacesArePinnedOneMetreAboveThemAndTheZoneGetsTwelveBorderPins) {
    std::vector<LoggedPin> pins = PinsOfThePlaces();
    ASSERT_EQ(pins.size(), 15u) << result_.output;
    // The game's variants: police 28, bar 38, gang watch 11 (script_api/mappins.reds).
    const LoggedPin places[] = {{28, 100, 200, 11}, {38, -50, 60, 3}, {11, 300, -400, 6}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pins[i].variant, places[i].variant);
        EXPECT_FLOAT_EQ(pins[i].x, places[i].x);
        EXPECT_FLOAT_EQ(pins[i].y, places[i].y);
        EXPECT_FLOAT_EQ(pins[i].z, places[i].z);
    }
    for (size_t i = 3; i < pins.size(); ++i) {
        SCOPED_TRACE(i);
        const LoggedPin& border = pins[i];
        EXPECT_EQ(border.variant, 11);
        EXPECT_NEAR(std::hypot(border.x - 300.0f, border.y + 400.0f), 50.0f, 0.1f);
        EXPECT_FLOAT_EQ(border.z, 6.0f);
        float angle = std::atan2(border.y + 400.0f, border.x - 300.0f);
        float expected = static_cast<float>(2 * M_PI * static_cast<double>(i - 3) / 12.0);
        EXPECT_NEAR(std::remainder(angle - expected, static_cast<float>(2 * M_PI)), 0.0f, 0.01f) << "evenly round the circle";
    }
}

TEST_F(PlacesSession, AWorldLoadInTheSessionDropsThePinsAndThePlacesRegisterThemAgain) {
    std::vector<std::string> lines = Logged();
    auto received = std::find(lines.begin(), lines.end(), kReceived);
    ASSERT_NE(received, lines.end());
    for (const char* again : {"places: pin of 1 registered again", "places: pin of 2 registered again",
                              "places: pin of 3 registered again"}) {
        EXPECT_NE(std::find(received, lines.end(), again), lines.end()) << again;
    }
}

TEST_F(PlacesSession, TheMapKeyOpensTheGamesMapInTheFrameWithTheDistrictAndARowPerCategory) {
    std::vector<std::string> texts = InkTexts();
    auto title = std::find(texts.begin(), texts.end(), "Карта");
    ASSERT_NE(title, texts.end()) << result_.output;
    EXPECT_NE(std::find(title, texts.end(), "Найт-Сити"), texts.end());
    EXPECT_NE(std::find(title, texts.end(), "Вы в районе Уотсон"), texts.end());
    // The last opening's rows: every place, then the categories in their order, each with its count.
    auto last = std::find(texts.rbegin(), texts.rend(), "Все места");
    ASSERT_NE(last, texts.rend()) << "no opening after the places came";
    std::vector<std::string> rows(last.base() - 1, std::min(last.base() + 7, texts.end()));
    EXPECT_EQ(rows, (std::vector<std::string>{"Все места", "3", "Полиция", "1", "Бары", "1", "Другое", "1"}));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Закрыть"), texts.end());
}

// The own map: the shipped options with the own map on, the bundle's pages in the browser. The
// player presses M and, a second later, Escape, every two seconds from the first second of the
// session: a press before the page is up opens the game's map, or the own map that gives way to
// the game's when the page does not answer (an Escape while the page still loads must not stop the
// load); the later ones open the page's map, which Escape closes from the page.
std::string MapAndEscape() {
    std::string events;
    auto press = [&events](int at, int key) {
        for (bool down : {true, false})
            events += json{{"at", at + (down ? 0 : 1)}, {"key", {{"vk", key}, {"down", down}}}}.dump() + "\n";
    };
    for (int at = 60; at < 60 * 240; at += 120) {
        press(at, kMapKey);
        press(at + 60, kEscape);
    }
    return events;
}

size_t Count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

size_t CountIn(const std::string& output, const std::string& text) {
    size_t count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++count;
    return count;
}

const std::string kPageLoaded = "[webui] page loaded, status 200";
const std::string kFallback = "page did not answer in 2 s";

class OwnMapSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists("/usr/bin/chromium"))
            return;
        server_ = std::make_unique<TestSupport::ScriptedServer>(
            "ownmap.jsonl", TestSupport::TextScript("CharacterText", {{3, kPlaces}}), std::vector<std::string>{});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundleWithPages(game, "WorldMapTests", VANTOREL_UI_DIR, "own_map=1\n");
        std::unique_ptr<TestSupport::ChildProcess> running = TestSupport::StartWithBrowser(game, MapAndEscape(), *server_, "tok-ownmap");
        // Every fallback closes the map too, so the page's own closes are the closes beyond the
        // fallbacks. The game's output can lag behind what reached the server by the last
        // fallback's line, so the wait asks for two closes beyond them.
        TestSupport::StoppedGame stopped = TestSupport::StopWhen(
            *running,
            [&running] {
                std::string output = running->OutputSoFar();
                size_t closes = Count(TestSupport::ReceivedCharacterTexts(*server_), "CMD|/map_close");
                return output.find(kPageLoaded) != std::string::npos && closes >= CountIn(output, kFallback) + 2;
            },
            std::chrono::seconds(240));
        closedByThePage_ = stopped.reached;
        result_ = stopped.result;
        received_ = TestSupport::ReceivedCharacterTexts(*server_);
    }

    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!fs::exists("/usr/bin/chromium"))
            GTEST_SKIP() << "chromium is not installed";
        EXPECT_EQ(result_.exitCode, 0) << result_.output;
        EXPECT_EQ(TestSupport::ScriptFaults(result_.output), "") << result_.output;
        ASSERT_NE(result_.output.find(kPageLoaded), std::string::npos) << result_.output;
    }

    static inline std::unique_ptr<TestSupport::ScriptedServer> server_;
    static inline bool closedByThePage_ = false;
    static inline TestSupport::ChildResult result_;
    static inline std::vector<std::string> received_;
};

TEST_F(OwnMapSession, TheMapKeyOpensThePagesMapAndEscapeInThePageClosesIt) {
    EXPECT_TRUE(closedByThePage_) << result_.output;
    auto open = std::find(received_.begin(), received_.end(), "CMD|/map_open");
    ASSERT_NE(open, received_.end()) << "the own map never opened";
    size_t closes = Count(received_, "CMD|/map_close");
    EXPECT_GT(closes, CountIn(result_.output, kFallback)) << "every close was a fallback to the game's map";
}

}  // namespace
}  // namespace WorldMapProcess
