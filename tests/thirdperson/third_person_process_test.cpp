// The third-person camera, the poses and the test bench across processes: the game server plays
// one remote player and sends a pose for it, its end and a bench walk; the stand-in game with the
// plug-in and the bundle's scripts in its game folder (the bench's knob on) takes F5 twice. The
// world after each frame, the scripts' native calls and the game's output show what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/session_game.h"

namespace ThirdPersonProcess {
namespace {

using nlohmann::json;
using TestSupport::GameFolder;
using TestSupport::MissingInOrder;
using TestSupport::ScriptedServer;

// The game's frames keep real time only on an idle machine, the server's lines always do: the
// walk comes long after the second F5 even at a third of the frame rate.
constexpr int kFrames = 1200;  // 20 s at 60 frames a second
constexpr int kFirstF5 = 30;   // frames after the login
constexpr int kSecondF5 = 180;
constexpr int kF5 = 116;
constexpr float kStandX = 0, kStandY = 0, kStandZ = 0;
const std::string kDanceTemplate = "vantorelrp\\emotes\\dance.ent";

// The look the double takes: a body and a hair.
constexpr const char* kCustomization = R"({"male": true, "groups": [
  [{"name": "hairs", "appearances": [[11, "hair_a"]], "morphs": []}],
  [{"name": "TPP_Body", "appearances": [[21, "body_a"]], "morphs": []}],
  []]})";

// Seconds after the login: the pose once the copy stands, its end once the first F5's third
// person is over, the walk last.
std::string ServerScript() {
    return TestSupport::TextScript("CharacterText", {{5, "EMOTE|1000|dance"}, {9, "EMOTE|1000|"}, {14, "TEST|walk|1|0|2"}});
}

std::string PlayerEvents() {
    std::string events;
    for (int at : {kFirstF5, kSecondF5}) {
        events += json{{"at", at}, {"key", {{"vk", kF5}, {"down", true}}}}.dump() + "\n";
        events += json{{"at", at + 1}, {"key", {{"vk", kF5}, {"down", false}}}}.dump() + "\n";
    }
    return events;
}

float Distance(const json& a, const json& b) {
    return std::hypot(a["x"].get<float>() - b["x"].get<float>(), a["y"].get<float>() - b["y"].get<float>(),
                      a["z"].get<float>() - b["z"].get<float>());
}

bool Tagged(const json& entity, const std::string& tag) {
    const json tags = entity.value("tags", json::array());
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// What the game printed and left behind, and the entities in its frames.
struct Played : TestSupport::PlayedGame {
    explicit Played(TestSupport::PlayedGame played) : PlayedGame(std::move(played)) {}

    static const json* Find(const json& frame, const std::function<bool(const json&)>& wanted) { return TestSupport::FindEntity(frame, wanted); }
    static const json& Player(const json& frame) { return TestSupport::PlayerIn(frame); }
    // The camera's place relative to the player's in the frame.
    static json CameraOffset(const json& frame) {
        const json& player = Player(frame);
        const json& camera = player["camera"];
        return {{"x", camera["x"].get<float>() - player["x"].get<float>()},
                {"y", camera["y"].get<float>() - player["y"].get<float>()},
                {"z", camera["z"].get<float>() - player["z"].get<float>()}};
    }
    std::vector<uint64_t> CopiesOf(const std::string& netId) const { return TestSupport::CopiesLogged(Output(), netId); }
};

class ThirdPersonInASession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<ScriptedServer>("third-person.jsonl", ServerScript(), std::vector<std::string>{"--remotes", "1"});
        ASSERT_TRUE(server_->started());
        GameFolder game;
        LayOut(game);
        played_ = std::make_unique<Played>(TestSupport::PlayServed(
            game,
            {"--frames", std::to_string(kFrames), "--fps", "60", "--customization", (game.Path() / "customization.json").string(),
             "--player-at", std::to_string(kStandX) + "," + std::to_string(kStandY) + "," + std::to_string(kStandZ),
             "--player-events", (game.Path() / "player_events.jsonl").string()},
            *server_, "tok-tpp"));
    }

    static void TearDownTestSuite() {
        played_.reset();
        server_.reset();
    }

    // The bundle's scripts with the session frame's router of character texts, a character being
    // played, the copies' ids logged, the bench's knob, the look and the player's keys.
    static void LayOut(const GameFolder& game) {
        TestSupport::LayOutBundle(game, "SessionTests",
                                  {"tests/sessionframe/session_scripts/Router.reds", "tests/remotecopies/session_scripts/Spawned.reds",
                                   "tests/thirdperson/session_scripts/Playing.reds"});
        std::ofstream(game.PluginFolder() / "vantorel.ini") << TestSupport::ShippedOptionsWithoutBrowser() << "test_bench=1\n";
        std::ofstream(game.Path() / "customization.json") << kCustomization;
        std::ofstream(game.Path() / "player_events.jsonl") << PlayerEvents();
    }

    void SetUp() override {
        ASSERT_TRUE(played_);
        const std::string& output = played_->Output();
        ASSERT_EQ(played_->result.exitCode, 0) << output;
        ASSERT_FALSE(played_->frames.empty()) << output;
        EXPECT_EQ(TestSupport::ScriptFaults(output), "") << output;
    }

    static std::unique_ptr<ScriptedServer> server_;
    static std::unique_ptr<Played> played_;
};

std::unique_ptr<ScriptedServer> ThirdPersonInASession::server_;
std::unique_ptr<Played> ThirdPersonInASession::played_;

TEST_F(ThirdPersonInASession, TheFirstF5EngagesTheDoubleBesideThePlayerAndTheSecondReleasesIt) {
    EXPECT_EQ(MissingInOrder(played_->Output(), {"[double] engaged", "[double] released"}), "") << played_->Output();
    bool beside = false;
    for (const json& frame : played_->frames) {
        const json* self = Played::Find(frame, [](const json& entity) { return Tagged(entity, "VantorelSelf"); });
        if (self && Distance(*self, Played::Player(frame)) <= 2) beside = true;
    }
    EXPECT_TRUE(beside) << "no double beside the player\n" << played_->Output();
}

// The game's camera follows the player's eye, so the first-person camera's rest keeps its place
// over the player as he walks: third person moves it back behind him (he looks north), and it is
// at rest again at the end, after the bench's walk.
TEST_F(ThirdPersonInASession, TheCameraMovesBackBehindThePlayerAndReturnsToItsRest) {
    const std::vector<json>& frames = played_->frames;
    const json rest = Played::CameraOffset(frames.front());
    EXPECT_NEAR(rest["z"].get<float>(), 1.65f, 0.01f) << "the camera starts at the eye";
    bool behind = false;
    for (const json& frame : frames) {
        json offset = Played::CameraOffset(frame);
        if (Distance(offset, rest) >= 1.8f && offset["y"].get<float>() < rest["y"].get<float>() - 1) behind = true;
    }
    EXPECT_TRUE(behind) << played_->Output();
    ASSERT_NE(played_->Output().find("[double] released"), std::string::npos) << played_->Output();
    EXPECT_LE(Distance(Played::CameraOffset(frames.back()), rest), 0.1f) << Played::Player(frames.back()).dump();
}

TEST_F(ThirdPersonInASession, TheServersPosePutsTheCopyInTheDevicesWorkspotAndItsEndRemovesTheDevice) {
    // Held on every step until the copy is in the workspot, let go once at the end.
    std::vector<json> mounted = TestSupport::ArgumentsOf(played_->calls, "SetPuppetMounted");
    ASSERT_GE(mounted.size(), 2u);
    EXPECT_EQ(mounted.front(), json::array({"1000", true}));
    EXPECT_EQ(mounted.back(), json::array({"1000", false}));
    EXPECT_EQ(std::count(mounted.begin(), mounted.end(), json::array({"1000", false})), 1) << json(mounted).dump();
    std::vector<uint64_t> copies = played_->CopiesOf("1000");
    ASSERT_FALSE(copies.empty()) << played_->Output();
    bool posed = false;
    for (const json& frame : played_->frames) {
        const json* device = Played::Find(frame, [](const json& entity) {
            return entity.value("template", "") == kDanceTemplate && Tagged(entity, "VantorelEmote");
        });
        if (!device) continue;
        const json* copy = Played::Find(frame, [&](const json& entity) {
            return std::find(copies.begin(), copies.end(), entity["id"].get<uint64_t>()) != copies.end();
        });
        ASSERT_NE(copy, nullptr) << frame.dump();
        if (copy->value("workspot", json()) == (*device)["id"] && Distance(*copy, *device) <= 1) posed = true;
    }
    EXPECT_TRUE(posed) << played_->Output();
    const json* left = Played::Find(played_->frames.back(), [](const json& entity) { return entity.value("template", "") == kDanceTemplate; });
    EXPECT_EQ(left, nullptr) << left->dump();
}

TEST_F(ThirdPersonInASession, TheBenchsWalkCarriesThePlayerAboutTwoMetres) {
    float walked = Distance(Played::Player(played_->frames.front()), Played::Player(played_->frames.back()));
    EXPECT_GE(walked, 1.6f);
    EXPECT_LE(walked, 2.4f);
}

}  // namespace
}  // namespace ThirdPersonProcess
