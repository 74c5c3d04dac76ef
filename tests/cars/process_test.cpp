// The cars across processes, in one session: after the character is selected the game server
// opens the dealer, the fuel window and a garage's list, each once the player's previous command
// came, and then starts a 35 s test drive; the page's answers are the scripted player's page
// lines, sent through the fake browser as the page's own sends. What the scripts emitted to the
// page, what reached the server and what the player was told are read once the drive ended.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/game_folder.h"
#include "tests/support/session_game.h"

namespace CarsProcess {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kCar = "Vehicle.v_standard2_archer_hella_player";
const std::string kTestDriveCommand = "CMD|/testdrive " + kCar;
const std::string kRefuelCommand = "CMD|/refuel 34.5 bank petrol";
const std::string kTakeCommand = "CMD|/garage_take lot_center 7 bank";
const std::string kReturned = "Тест-драйв окончен, вы вернулись в автосалон";

std::string ServerScript() {
    auto line = [](const char* after, double at, const std::string& text) {
        json item{{"at", at}, {"kind", "CharacterText"}, {"text", text}};
        if (after) item["after"] = after;
        return item.dump() + "\n";
    };
    return line(nullptr, 1, "VEH|CAT~" + kCar + "|Archer Hella|28000|economy~Vehicle.v_sport2_quadra_type66_player|Quadra Type-66|95000|sport") +
           line(nullptr, 1, "VEH|LIST~7|" + kCar + "|NC-77|garage|1|0") +
           line(nullptr, 3, "VEH|MENU|dealer") +
           line(kTestDriveCommand.c_str(), 0.5,
                "VEH|FUELMENU|3001|Заправка Сансет|" + kCar + "|NC-77|42.37|60|petrol~petrol|Бензин|3|-~diesel|Дизель|2|-") +
           line(kRefuelCommand.c_str(), 1, "VEH|GARAGE|lot_center|Городская стоянка|1|20~7|" + kCar + "|NC-77|own|42|0") +
           line(kTakeCommand.c_str(), 0.5, "VEH|TEST|" + kCar + "|35|3001");
}

// Each page line comes at least 3 s of frames after the one before, so that the server's
// answer to the command it caused is in before the next.
std::string PageLines() {
    const std::pair<int, std::string> lines[] = {
        {360, "dealer:test|" + kCar},
        {540, "fuel:buy|abc|bank|petrol"},
        {540, "fuel:buy|34.5|bank|petrol"},
        {600, "fuel:close"},
        {780, "garage:pick|0"},
    };
    std::string events;
    for (const auto& [frame, page] : lines) events += json{{"at", frame}, {"page", page}}.dump() + "\n";
    return events;
}

// The id of a record by its name, as the game makes it.
uint64_t RecordId(const std::string& name) {
    uint64_t crc = crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
    return crc | static_cast<uint64_t>(name.size()) << 32;
}

class CarsAcrossProcesses : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<TestSupport::ScriptedServer>("cars_process.jsonl", ServerScript(), std::vector<std::string>{});
        ASSERT_TRUE(server_->started());
        TestSupport::GameFolder game;
        TestSupport::LayOutBundleWithPages(game, "CarsTests", VANTOREL_UI_DIR);
        fs::path events = game.Path() / "player_events.jsonl";
        std::ofstream(events) << PageLines();
        fs::path calls = game.Path() / "engine_calls.jsonl";
        std::unique_ptr<TestSupport::ChildProcess> running =
            game.Start({"--fps", "60", "--browser", "fake", "--engine-calls", calls.string(), "--player-events", events.string()},
                       TestSupport::ServedBy(*server_, "tok-cars"));
        session_ = TestSupport::StopAndRead(
            *running, *server_, calls, [&running] { return running->OutputSoFar().find(kReturned) != std::string::npos; },
            std::chrono::seconds(240));
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(session_.reached) << session_.result.output;
        EXPECT_EQ(session_.result.exitCode, 0) << session_.result.output;
    }

    // The data of each page event of that name, parsed, in order.
    static std::vector<json> Emitted(const std::string& event) {
        std::vector<json> found;
        for (const json& arguments : TestSupport::ArgumentsOf(session_.calls, "VantorelUI_Emit")) {
            if (arguments[0] == event) found.push_back(json::parse(arguments[1].get<std::string>(), nullptr, false));
        }
        return found;
    }
    static size_t Received(const std::string& text) { return static_cast<size_t>(std::count(session_.received.begin(), session_.received.end(), text)); }
    static size_t ReceivedStarting(const std::string& start) {
        return static_cast<size_t>(std::count_if(session_.received.begin(), session_.received.end(), [&](const std::string& text) { return text.starts_with(start); }));
    }
    // What the player was told: the game's on-screen messages, then the page's toasts (the HUD page
    // takes them once it is linked).
    static std::string Told() {
        std::string told = session_.result.output;
        for (const json& toast : Emitted("hud:toast")) told += "\n" + toast.value("text", "");
        return told;
    }

    static inline std::unique_ptr<TestSupport::ScriptedServer> server_;
    static inline TestSupport::SessionTrace session_;
};

TEST_F(CarsAcrossProcesses, TheScriptsRunWithoutAFault) {
    EXPECT_EQ(TestSupport::ScriptFaults(session_.result.output), "") << session_.result.output;
    EXPECT_EQ(session_.result.output.find("[scripts] [error]"), std::string::npos) << session_.result.output;
}

TEST_F(CarsAcrossProcesses, TheDealerOpensOnThePageWithTheCatalog) {
    std::vector<json> opened = Emitted("dealer:open");
    ASSERT_EQ(opened.size(), 1u) << session_.result.output;
    const json& cars = opened[0]["cars"];
    ASSERT_EQ(cars.size(), 2u) << opened[0].dump();
    EXPECT_EQ(cars[0]["rec"], kCar);
    EXPECT_EQ(cars[0]["name"], "Archer Hella");
    EXPECT_EQ(cars[1]["rec"], "Vehicle.v_sport2_quadra_type66_player");
    EXPECT_EQ(cars[1]["name"], "Quadra Type-66");
}

TEST_F(CarsAcrossProcesses, ATestDriveFromTheDealerLeavesTheShowroomAndAsksTheServer) {
    EXPECT_EQ(Received(kTestDriveCommand), 1u) << session_.result.output;
    // Other steps (a floor scan after a teleport) hold the player too: each restriction was put on
    // and is off in the end.
    for (const char* restriction : {"GameplayRestriction.NoMovement", "GameplayRestriction.NoCombat"}) {
        std::optional<std::string> last;
        for (const json& call : session_.calls) {
            const std::string function = call.value("function", "");
            if ((function == "ApplyStatusEffect" || function == "RemoveStatusEffect") && call["args"][1] == RecordId(restriction))
                last = function;
        }
        EXPECT_EQ(last, "RemoveStatusEffect") << restriction;
    }
}

TEST_F(CarsAcrossProcesses, TheFuelWindowOpensAndOnlyAWellFormedPurchaseIsSent) {
    std::vector<json> opened = Emitted("fuel:open");
    ASSERT_EQ(opened.size(), 1u) << session_.result.output;
    EXPECT_EQ(opened[0]["percent"].dump(), "42.4");
    EXPECT_EQ(opened[0]["need"], "petrol");
    EXPECT_EQ(Received(kRefuelCommand), 1u) << session_.result.output;
    EXPECT_EQ(ReceivedStarting("CMD|/refuel"), 1u) << "the litres \"abc\" made a command";
    std::vector<std::string> carLines;
    for (const json& arguments : TestSupport::ArgumentsOf(session_.calls, "Log")) {
        std::string line = arguments[0].get<std::string>();
        if (line.starts_with("[cars] ")) carLines.push_back(line);
    }
    EXPECT_EQ(carLines.size(), 1u) << "the dropped purchase is logged once, and nothing else was dropped";
}

TEST_F(CarsAcrossProcesses, AGaragesListOpensInTheMenuAndThePickTakesTheCar) {
    std::vector<json> opened = Emitted("menu:open");
    auto garage = std::find_if(opened.begin(), opened.end(), [](const json& data) { return data.value("owner", "") == "garage"; });
    ASSERT_NE(garage, opened.end()) << session_.result.output;
    ASSERT_FALSE((*garage)["items"].empty());
    EXPECT_NE((*garage)["items"][0].get<std::string>().find("NC-77"), std::string::npos) << garage->dump();
    EXPECT_EQ(Received(kTakeCommand), 1u) << session_.result.output;
}

TEST_F(CarsAcrossProcesses, ATestDriveWarnsAtThirtyAndTenSecondsAndReturnsThePlayer) {
    EXPECT_EQ(TestSupport::MissingInOrder(Told(), {"Тест-драйв Archer Hella: 35 секунд", "Тест-драйв: осталось 30 с",
                                                           "Тест-драйв: осталось 10 с", kReturned}),
              "");
}

}  // namespace
}  // namespace CarsProcess
