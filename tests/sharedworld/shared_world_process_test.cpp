// The shared world across processes: the game server with one remote car sends the car's lines,
// its traffic and a door's state; the stand-in game with the plug-in and the bundle's scripts in
// its game folder places a small world of ground and doors, and the player falls through the
// ground once. The world after each frame, the scripts' native calls and the server's log show
// what happened. The session is a list of steps: a behaviour that needs more of it adds its
// server lines, player events or world lines to the tables below and a test of what follows.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/session_game.h"

namespace SharedWorldProcess {
namespace {

using nlohmann::json;
using TestSupport::GameFolder;
using TestSupport::MissingInOrder;
using TestSupport::ScriptedServer;

constexpr int kFrames = 1320;  // 22 s at 60 frames a second
constexpr float kGround = 0;  // the top of the ground box
constexpr float kStandX = 0, kStandY = 0;
constexpr int kFallFrame = 180;  // frames after the login: the player has stood 3 s on the ground
constexpr float kFallDepth = 20;

// A lift car 5 m from where the player stands, and its building's one floor.
constexpr uint64_t kLift = 0x1000010;
constexpr float kLiftX = 3, kLiftY = -4;
constexpr float kFloorX = 10, kFloorY = 10;
constexpr int kFloorKeyFrame = 390;  // the F key, once the fall guard brought the player back
constexpr int kFloorClickFrame = 420;
constexpr int kMountFrame = 510;  // into the server's car 2000, once the floor pick's teleport is done
constexpr int kUnmountFrame = 570;
// The scan holds and moves the player, so it comes after all the player does: the server answers
// the player's leaving the car with it (the player's events count frames, which fall behind the
// server's seconds on a loaded machine, so no time after the login would do).
const std::string kScanAfter = "CMD|/wv_exit 2000";
constexpr double kScanDelay = 1;

// Doors of the world file: ids above the plug-in's highest id of anything but a door.
constexpr uint64_t kSharedDoor = 0x1000001;  // closed, 7 m from the player; the server opens it
constexpr uint64_t kLockedOnFloor = 0x1000002;
constexpr uint64_t kLockedOverVoid = 0x1000003;  // beyond the ground's edge

// The server's dents of its car: 60 hexadecimal digits.
const std::string kDentGrid = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789ab";

// The door's key as the plug-in's door registry writes it.
std::string DoorKey(uint64_t id) {
    char key[17];
    std::snprintf(key, sizeof key, "%016" PRIx64, id);
    return key;
}

struct ServerLine {
    double at;         // seconds after the login, or after the client's text `after`
    const char* kind;  // "SyncText" or "CharacterText"
    std::string text;
    std::string after;  // empty: timed from the login
};

std::vector<ServerLine> ServerLines() {
    return {
        {0.5, "SyncText", "WV|2000|77|AB123|2|owned|0|1"},
        {0.5, "SyncText", "WVHP|2000|80"},
        {0.5, "SyncText", "WVGRID|2000|" + kDentGrid},
        {0.5, "SyncText", "TRAFFIC|1"},
        {1.5, "SyncText", "DOOR2|" + DoorKey(kSharedDoor) + ":3|1"},
        {2, "CharacterText", "LIFTFLOORS~5|Tower|" + std::to_string(kFloorX) + "|" + std::to_string(kFloorY) + "|0|90|Этаж 5"},
        {kScanDelay, "CharacterText", "SCANFLOORS|1|1|4|0", kScanAfter},
    };
}

// The player's actions, frames after the login.
std::vector<json> PlayerEvents() {
    return {
        {{"at", kFallFrame}, {"player", {kStandX, kStandY, kGround - kFallDepth}}},
        {{"at", kFloorKeyFrame}, {"key", {{"vk", 70}, {"down", true}}}},
        {{"at", kFloorKeyFrame + 1}, {"key", {{"vk", 70}, {"down", false}}}},
        {{"at", kFloorClickFrame}, {"click", "floor0"}},
        {{"at", kMountFrame}, {"mount", {{"netId", 2000}, {"slot", "seat_front_left"}}}},
        {{"at", kUnmountFrame}, {"unmount", {{"netId", 2000}}}},
    };
}

std::vector<json> WorldLines() {
    const auto door = [](uint64_t id, float x, float y, bool locked) {
        return json{{"door", {{"id", id}, {"position", {x, y, kGround}}, {"type", "manual"}, {"locked", locked}}}};
    };
    return {
        {{"box", {{"centre", {0, 0, kGround - 0.5f}}, {"half", {30, 30, 0.5f}}}}},
        door(kSharedDoor, 4, 6, false),
        door(kLockedOnFloor, -6, 6, true),
        door(kLockedOverVoid, 80, 0, true),
        {{"lift", {{"id", kLift}, {"position", {kLiftX, kLiftY, kGround}}}}},
    };
}

std::string ServerScript() {
    std::string script;
    for (const ServerLine& line : ServerLines()) {
        json item{{"at", line.at}, {"kind", line.kind}, {"text", line.text}};
        if (!line.after.empty()) item["after"] = line.after;
        script += item.dump() + "\n";
    }
    return script;
}

std::string JsonLines(const std::vector<json>& lines) {
    std::string text;
    for (const json& line : lines) text += line.dump() + "\n";
    return text;
}

// What the game printed and left behind, and the entities in its frames.
struct Played : TestSupport::PlayedGame {
    explicit Played(TestSupport::PlayedGame played) : PlayedGame(std::move(played)) {}

    static const json* Find(const json& frame, const std::function<bool(const json&)>& wanted) { return TestSupport::FindEntity(frame, wanted); }
    static const json* Player(const json& frame) { return &TestSupport::PlayerIn(frame); }
    // The door's {"open", "locked", "sealed"} in the frame; null when it is not in the world.
    static json DoorIn(const json& frame, uint64_t id) {
        const json* door = Find(frame, [id](const json& entity) { return entity["id"] == id; });
        return door ? door->value("door", json()) : json();
    }
};

class SharedWorldInASession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<ScriptedServer>("shared-world.jsonl", ServerScript(), std::vector<std::string>{"--remote-cars", "1"});
        ASSERT_TRUE(server_->started());
        GameFolder game;
        LayOut(game);
        played_ = std::make_unique<Played>(TestSupport::PlayServed(
            game,
            {"--frames", std::to_string(kFrames), "--fps", "60", "--world", (game.Path() / "world.jsonl").string(), "--player-at",
             Point(kStandX, kStandY, kGround), "--player-events", (game.Path() / "player_events.jsonl").string()},
            *server_, "tok-world"));
    }

    static void TearDownTestSuite() {
        played_.reset();
        server_.reset();
    }

    // The bundle's scripts with the session frame's router of character texts, the options, the
    // world file and the player's events.
    static void LayOut(const GameFolder& game) {
        TestSupport::LayOutBundle(game, "SessionTests", {"tests/sessionframe/session_scripts/Router.reds"});
        std::ofstream(game.Path() / "world.jsonl") << JsonLines(WorldLines());
        std::ofstream(game.Path() / "player_events.jsonl") << JsonLines(PlayerEvents());
    }

    static std::string Point(float x, float y, float z) {
        return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
    }

    void SetUp() override {
        ASSERT_TRUE(played_);
        const std::string& output = played_->Output();
        ASSERT_EQ(played_->result.exitCode, 0) << output;
        ASSERT_FALSE(played_->frames.empty()) << output;
        EXPECT_EQ(TestSupport::ScriptFaults(output), "") << output;
    }

    // The wall time at which the server sent the text; none when it did not.
    static std::optional<double> SentAt(const std::string& text) {
        for (const json& line : server_->LogLines()) {
            if (line.value("event", "") == "sent" && line.contains("fields") && line["fields"].value("text", "") == text) {
                return line["wall"].get<double>();
            }
        }
        return std::nullopt;
    }

    static std::unique_ptr<ScriptedServer> server_;
    static std::unique_ptr<Played> played_;
};

std::unique_ptr<ScriptedServer> SharedWorldInASession::server_;
std::unique_ptr<Played> SharedWorldInASession::played_;

TEST_F(SharedWorldInASession, TheServersTrafficEmptiesTheGamesStreets) {
    EXPECT_NE(played_->Output().find("[traffic] server traffic on"), std::string::npos) << played_->Output();
    std::vector<json> densities = TestSupport::ArgumentsOf(played_->calls, "SetDensityModifier");
    ASSERT_FALSE(densities.empty());
    EXPECT_EQ(densities.back(), json::array({0.0}));
}

// Closed in every frame before the server sent its state, open from a frame after it to the end.
TEST_F(SharedWorldInASession, TheServersDoorStateOpensTheDoorNearThePlayer) {
    std::optional<double> sent = SentAt("DOOR2|" + DoorKey(kSharedDoor) + ":3|1");
    ASSERT_TRUE(sent);
    std::optional<size_t> opened;
    for (size_t i = 0; i < played_->frames.size(); ++i) {
        const json& frame = played_->frames[i];
        json door = Played::DoorIn(frame, kSharedDoor);
        ASSERT_TRUE(door.is_object()) << "frame " << frame["frame"];
        if (!opened && door["open"] == true) opened = i;
        if (!opened) continue;
        EXPECT_EQ(door["open"], true) << "frame " << frame["frame"];
    }
    ASSERT_TRUE(opened) << played_->Output();
    EXPECT_GE(played_->frames[*opened]["wall"].get<double>(), *sent);
    EXPECT_EQ(MissingInOrder(played_->Output(), {"[door] recv " + DoorKey(kSharedDoor) + " 1 v3", "[door] apply " + DoorKey(kSharedDoor) + " 1"}),
              "")
        << played_->Output();
}

TEST_F(SharedWorldInASession, ALockedDoorWithFloorOnBothSidesAttachesUnlockedAndOneOverTheVoidStaysLocked) {
    const json& first = played_->frames.front();
    const json& last = played_->frames.back();
    EXPECT_EQ(Played::DoorIn(first, kLockedOnFloor), (json{{"open", false}, {"locked", false}, {"sealed", false}}));
    EXPECT_EQ(Played::DoorIn(last, kLockedOnFloor)["locked"], false);
    EXPECT_EQ(Played::DoorIn(last, kLockedOverVoid), (json{{"open", false}, {"locked", true}, {"sealed", false}}));
    EXPECT_EQ(MissingInOrder(played_->Output(), {"door Door locked 1 sealed 0 -> unlocked", "door Door kept locked: no floor behind"}), "")
        << played_->Output();
}

// Moved below the ground, the player stands on the last good spot again within 3 s of engine time.
TEST_F(SharedWorldInASession, APlayerUnderTheWorldIsBroughtBackToTheLastGoodSpot) {
    const auto height = [](const json& frame) { return (*Played::Player(frame))["z"].get<float>(); };
    size_t fell = 0;
    while (fell < played_->frames.size() && height(played_->frames[fell]) > kGround - kFallDepth / 2) ++fell;
    ASSERT_LT(fell, played_->frames.size()) << "the player never fell";
    double fellAt = played_->frames[fell]["clock"].get<double>();
    std::optional<double> backAt;
    for (size_t i = fell; i < played_->frames.size() && !backAt; ++i) {
        const json& player = *Played::Player(played_->frames[i]);
        float x = player["x"], y = player["y"], z = player["z"];
        if (std::hypot(x - kStandX, y - kStandY, z - kGround) <= 1) backAt = played_->frames[i]["clock"].get<double>();
    }
    ASSERT_TRUE(backAt) << played_->Output();
    EXPECT_LE(*backAt - fellAt, 3.0);
    EXPECT_NE(played_->Output().find("[fall] under the world at (0.0, 0.0, -20.0)"), std::string::npos) << played_->Output();
}

// Next to the lift, the F key's list and its first row bring the player onto the floor.
TEST_F(SharedWorldInASession, TheLiftsFloorListTakesThePlayerToTheFloor) {
    std::optional<size_t> arrived;
    for (size_t i = 0; i < played_->frames.size() && !arrived; ++i) {
        const json& frame = played_->frames[i];
        if (frame["frame"].get<int>() < kFloorClickFrame) continue;
        const json& player = *Played::Player(frame);
        float x = player["x"], y = player["y"], z = player["z"];
        if (std::hypot(x - kFloorX, y - kFloorY, z - kGround) <= 1) arrived = i;
    }
    std::string keyed;
    for (const json& frame : played_->frames) {
        if (frame["frame"].get<int>() == kFloorKeyFrame) keyed = Played::Player(frame)->dump();
    }
    EXPECT_TRUE(arrived) << "the player at the F key: " << keyed << "\n" << played_->Output();
    EXPECT_NE(played_->Output().find("[lift] lift floors 1"), std::string::npos) << played_->Output();
}

// The owner's scan of one floor without the grid: one point between its start and its end.
TEST_F(SharedWorldInASession, TheServersFloorScanReportsItsPointAndItsEnd) {
    std::vector<std::string> scan;
    for (const json& line : server_->Received(11)) {
        std::string text = line["fields"].value("text", "");
        if (text.starts_with("SCAN|")) scan.push_back(text);
    }
    ASSERT_EQ(scan.size(), 3u) << played_->Output();
    EXPECT_TRUE(scan[0].starts_with("SCAN|START|")) << scan[0];
    EXPECT_TRUE(scan[0].ends_with("|points=1")) << scan[0];
    EXPECT_FALSE(scan[1].starts_with("SCAN|START|") || scan[1].starts_with("SCAN|END|")) << scan[1];
    const std::string end = "SCAN|END|готово|interior=";
    ASSERT_TRUE(scan[2].starts_with(end)) << scan[2];
    std::string count = scan[2].substr(end.size());
    EXPECT_TRUE(!count.empty() && count.find_first_not_of("0123456789") == std::string::npos) << scan[2];
}

TEST_F(SharedWorldInASession, ThePlayerGetsIntoTheServersCarAndOutThroughTheServer) {
    std::string received;
    for (const json& line : server_->Received(11)) received += line["fields"].value("text", "") + "\n";
    EXPECT_EQ(MissingInOrder(received, {"CMD|/wv_enter 2000 seat_front_left", "CMD|/wv_exit 2000"}), "") << received;
    bool seated = false;
    for (const json& frame : played_->frames) {
        const json& player = *Played::Player(frame);
        if (player.contains("mount") && player["mount"]["seat"] == "seat_front_left") seated = true;
    }
    EXPECT_TRUE(seated) << "the player never sat in the car";
}

TEST_F(SharedWorldInASession, TheServersDentsAreSetOnTheCarsCopy) {
    EXPECT_NE(played_->Output().find("[wv] dents of 2000 set on the copy: " + kDentGrid), std::string::npos) << played_->Output();
}

}  // namespace
}  // namespace SharedWorldProcess
