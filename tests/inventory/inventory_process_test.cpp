// The server inventory across processes: the game server issues the list once the character
// plays, the stand-in game with the plug-in and the bundle's scripts puts it into the game, and the
// ammunition the player spends reaches the server while the ammunition he picks up goes again.
#include <gtest/gtest.h>

#include <chrono>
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
        reachedTheEnd_ = TestSupport::Eventually([] { return AmmoReports(*server_).size() >= 2; }, std::chrono::seconds(120),
                                                 std::chrono::milliseconds(100));
        running->Signal(SIGTERM);
        result_ = running->Wait();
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

}  // namespace
}  // namespace InventoryProcess
