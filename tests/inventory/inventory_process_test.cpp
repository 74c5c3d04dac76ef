// The server inventory across processes: the game server issues the list once the character
// plays, the stand-in game with the plug-in and the bundle's scripts puts it into the game, and the
// ammunition the player spends reaches the server while the ammunition he picks up goes again.
// Its screens: without the browser the ink menu opens inside the game's inventory screen; with the
// browser the inventory key opens the page over the world, and the same key in the page closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/eventually.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/json_lines.h"
#include "tests/support/session_game.h"

namespace InventoryProcess {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kCharacterTextKind = 11;  // server-bound CharacterText
const std::string kFull = "INV|FULL~1|Items.Test_Handgun|1|Weapon:0~2|Ammo.Test_HandgunAmmo|60|~3|Items.Test_Jacket|1|OuterChest:0";

// At 60 frames a second from the login: the list comes at 3 s and goes in at 4 s, the tick runs
// every 5 s from then on. Five shots before the first tick, ten picked-up rounds before the second,
// one shot before the third.
std::string PlayerEvents() {
    std::string events;
    for (const auto& [at, qty] : std::vector<std::pair<int, int>>{{330, -5}, {630, 10}, {930, -1}})
        events += json{{"at", at}, {"item", "Ammo.Test_HandgunAmmo"}, {"qty", qty}}.dump() + "\n";
    return events;
}

std::vector<std::string> AmmoReports(const Vantorel::Testing::GameServerProcess& server) {
    std::vector<std::string> texts;
    for (const json& line : server.Received(kCharacterTextKind)) {
        std::string text = line["fields"].value("text", "");
        if (text.starts_with("INV|AMMO|")) texts.push_back(text);
    }
    return texts;
}

class InventorySession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<TestSupport::ScriptedServer>(
            "inventory.jsonl", TestSupport::TextScript("CharacterText", {{3, kFull}}),
            std::vector<std::string>{"--character", Vantorel::Testing::kPlayingCharacter});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundle(game, "InventoryTests", {});
        fs::path events = game.Path() / "player_events.jsonl";
        std::ofstream(events) << PlayerEvents();
        fs::path calls = game.Path() / "engine_calls.jsonl";
        std::unique_ptr<TestSupport::ChildProcess> running =
            game.Start({"--fps", "60", "--engine-calls", calls.string(), "--player-events", events.string()},
                       TestSupport::ServedBy(*server_, "tok-inventory"));
        // Two reports: had the picked-up rounds been reported or kept, the second would not be 54.
        TestSupport::StoppedGame stopped =
            TestSupport::StopWhen(*running, [] { return AmmoReports(*server_).size() >= 2; }, std::chrono::seconds(120));
        reachedTheEnd_ = stopped.reached;
        result_ = stopped.result;
        calls_ = TestSupport::ReadJsonLines(calls);
    }

    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(reachedTheEnd_) << result_.output;
        EXPECT_EQ(result_.exitCode, 0) << result_.output;
        EXPECT_EQ(TestSupport::ScriptFaults(result_.output), "") << result_.output;
    }

    static std::vector<std::string> Logged() {
        std::vector<std::string> lines;
        for (const json& arguments : TestSupport::ArgumentsOf(calls_, "Log")) lines.push_back(arguments[0].get<std::string>());
        return lines;
    }

    static inline std::unique_ptr<TestSupport::ScriptedServer> server_;
    static inline bool reachedTheEnd_ = false;
    static inline TestSupport::ChildResult result_;
    static inline std::vector<json> calls_;
};

TEST_F(InventorySession, TheIssuedListGoesIntoTheGame) {
    std::vector<std::string> applied;
    for (const std::string& line : Logged()) {
        if (line.starts_with("[inv] applied: ")) applied.push_back(line);
    }
    ASSERT_EQ(applied.size(), 1u) << result_.output;
    EXPECT_TRUE(applied[0].starts_with("[inv] applied: removed ")) << applied[0];
    EXPECT_TRUE(applied[0].ends_with(", given 3")) << applied[0];
}

TEST_F(InventorySession, OnlySpentAmmunitionIsReportedAndPickedUpRoundsGoAgain) {
    EXPECT_EQ(AmmoReports(*server_), (std::vector<std::string>{"INV|AMMO|2|55", "INV|AMMO|2|54"}));
}

// The texts the scripts set on ink texts, in order, with the place of each among the calls.
std::vector<std::pair<size_t, std::string>> InkTexts(const std::vector<json>& calls) {
    std::vector<std::pair<size_t, std::string>> texts;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i]["function"] == "SetText" && calls[i]["class"] == "inkText")
            texts.emplace_back(i, calls[i]["args"][0].get<std::string>());
    }
    return texts;
}

// Where a text first comes among the server's texts; the end when it never does.
size_t FirstOf(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<size_t>(std::find(texts.begin(), texts.end(), text) - texts.begin());
}

// Without the browser (the shipped options otherwise): the server issues the list, then asks the
// game to open the inventory; the page cannot serve, so the game's inventory screen opens and
// hosts the ink menu.
class InkMenuSession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<TestSupport::ScriptedServer>(
            "inventory_menu.jsonl", TestSupport::TextScript("CharacterText", {{3, kFull}, {6, "INV|WEBTEST|open"}}),
            std::vector<std::string>{});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundle(game, "InventoryTests", {});
        fs::path calls = game.Path() / "engine_calls.jsonl";
        std::unique_ptr<TestSupport::ChildProcess> running =
            game.Start({"--fps", "60", "--engine-calls", calls.string()}, TestSupport::ServedBy(*server_, "tok-inventory-menu"));
        drawn_ = TestSupport::Eventually(
            [&calls] {
                std::vector<std::string> received = TestSupport::ReceivedCharacterTexts(*server_);
                if (FirstOf(received, "INV|OPEN|ground") == received.size()) return false;
                std::vector<std::pair<size_t, std::string>> texts = InkTexts(TestSupport::ReadJsonLines(calls));
                return std::any_of(texts.begin(), texts.end(), [](const auto& text) { return text.second == "Быстрые слоты"; });
            },
            std::chrono::seconds(120), std::chrono::milliseconds(100));
        // Before the game stops: its end closes the menu.
        received_ = TestSupport::ReceivedCharacterTexts(*server_);
        running->Signal(SIGTERM);
        result_ = running->Wait();
        calls_ = TestSupport::ReadJsonLines(calls);
    }

    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(drawn_) << result_.output;
        EXPECT_EQ(result_.exitCode, 0) << result_.output;
        EXPECT_EQ(TestSupport::ScriptFaults(result_.output), "") << result_.output;
    }

    static inline std::unique_ptr<TestSupport::ScriptedServer> server_;
    static inline bool drawn_ = false;
    static inline TestSupport::ChildResult result_;
    static inline std::vector<json> calls_;
    static inline std::vector<std::string> received_;
};

TEST_F(InkMenuSession, TheOpeningAsksTheServerForTheStateThenTheGround) {
    size_t state = FirstOf(received_, "INV|STATE");
    size_t ground = FirstOf(received_, "INV|OPEN|ground");
    ASSERT_LT(ground, received_.size());
    EXPECT_LT(state, ground) << "the state is asked first";
    EXPECT_EQ(FirstOf(received_, "INV|CLOSE"), received_.size()) << "nothing closed the menu";
}

TEST_F(InkMenuSession, TheInkMenuIsDrawnInsideTheGamesInventoryScreenKeepingTheFigure) {
    std::vector<std::pair<size_t, std::string>> texts = InkTexts(calls_);
    auto title = std::find_if(texts.begin(), texts.end(), [](const auto& text) { return text.second == "Мой инвентарь"; });
    ASSERT_NE(title, texts.end()) << result_.output;
    std::vector<std::string> after;
    for (auto at = title; at != texts.end(); ++at) after.push_back(at->second);
    for (const char* text : {"Карманы", "Земля", "Предметы рядом, до 2 м", "Быстрые слоты",
                             "ЛКМ: взять и положить  ·  ПКМ: действия  ·  Shift+клик: разделить  ·  I или Esc: закрыть"}) {
        EXPECT_NE(std::find(after.begin(), after.end(), text), after.end()) << text;
    }
    // The host screen kept its figure first: shrunk to 0.72 before the menu drew.
    auto figure = std::find_if(calls_.begin(), calls_.end(), [](const json& call) {
        return call["function"] == "SetScale" && std::abs(call["args"][0].value("X", 0.0) - 0.72) < 1e-4;
    });
    ASSERT_NE(figure, calls_.end()) << "the game's inventory screen never kept the figure";
    EXPECT_LT(static_cast<size_t>(figure - calls_.begin()), title->first);
}

// With the browser: the shipped options and the bundle's pages. The login is answered late and the
// player's presses begin 10 s after it, so that the page has loaded first (an opening before the
// page's first load leaves the browser stand-in's page unloaded). He presses I and, a second
// later, I again, every three seconds: a press before the page is up may open the ink menu, the
// later ones open the page over the world, whose own I key closes it.
constexpr int kInventoryKey = 0x49;  // I

std::string InventoryKeyPairs() {
    std::string events;
    auto press = [&events](int at) {
        for (bool down : {true, false})
            events += json{{"at", at + (down ? 0 : 1)}, {"key", {{"vk", kInventoryKey}, {"down", down}}}}.dump() + "\n";
    };
    for (int at = 600; at < 60 * 240; at += 180) {
        press(at);
        press(at + 60);
    }
    return events;
}

const std::string kClosedByThePage = "[inv] web inv:close";

class WebInventorySession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists("/usr/bin/chromium")) return;
        server_ = std::make_unique<TestSupport::ScriptedServer>(
            "inventory_web.jsonl", TestSupport::TextScript("CharacterText", {{3, kFull}}),
            std::vector<std::string>{"--login-delay", "15"});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundleWithPages(game, "InventoryTests", VANTOREL_UI_DIR);
        std::unique_ptr<TestSupport::ChildProcess> running = TestSupport::StartWithBrowser(game, InventoryKeyPairs(), *server_, "tok-inventory-web");
        // The game's output can lag behind what reached the server, so the wait asks for the
        // page's close in the output and a close at the server after it.
        TestSupport::StoppedGame stopped = TestSupport::StopWhen(
            *running,
            [&running] {
                if (running->OutputSoFar().find(kClosedByThePage) == std::string::npos) return false;
                std::vector<std::string> received = TestSupport::ReceivedCharacterTexts(*server_);
                return FirstOf(received, "INV|CLOSE") < received.size();
            },
            std::chrono::seconds(240));
        closedByThePage_ = stopped.reached;
        result_ = stopped.result;
        received_ = TestSupport::ReceivedCharacterTexts(*server_);
    }

    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
        EXPECT_EQ(result_.exitCode, 0) << result_.output;
        EXPECT_EQ(TestSupport::ScriptFaults(result_.output), "") << result_.output;
    }

    static inline std::unique_ptr<TestSupport::ScriptedServer> server_;
    static inline bool closedByThePage_ = false;
    static inline TestSupport::ChildResult result_;
    static inline std::vector<std::string> received_;
};

TEST_F(WebInventorySession, TheInventoryKeyOpensThePageOverTheWorldAndTheSameKeyInThePageClosesIt) {
    ASSERT_TRUE(closedByThePage_) << result_.output;
    size_t state = FirstOf(received_, "INV|STATE");
    size_t ground = FirstOf(received_, "INV|OPEN|ground");
    ASSERT_LT(ground, received_.size()) << "the inventory never opened";
    EXPECT_LT(state, ground);
    EXPECT_LT(ground, FirstOf(received_, "INV|CLOSE"));
    EXPECT_NE(result_.output.find("[inv] web inv:close"), std::string::npos) << result_.output;
}

}  // namespace
}  // namespace InventoryProcess
