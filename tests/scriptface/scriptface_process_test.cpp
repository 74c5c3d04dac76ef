// The bundle's scripts in a session end to end: the game server, the stand-in game with the
// bundle's scripts in its game folder, and the plug-in calling them by name.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "tests/support/eventually.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::GameFolder;
using Vantorel::Testing::GameServerProcess;

constexpr double kFrameSeconds = 0.05;

struct Session {
    TestSupport::ChildResult result;
    std::vector<json> calls;  // each native call the scripts made

    std::vector<json> CallsOf(const std::string& function) const {
        std::vector<json> found;
        for (const json& call : calls) {
            if (call["function"] == function) found.push_back(call);
        }
        return found;
    }
};

// 200 frames of 0.05 s engine time with the bundle's scripts in the game folder; `playerEvents`
// (when not empty) is the player's events file.
Session RunWithBundleScripts(const std::vector<std::string>& gameArguments, const std::string& playerEvents = "") {
    GameFolder game;
    fs::create_directories(game.Path() / "r6");
    fs::copy(fs::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/r6", game.Path() / "r6", fs::copy_options::recursive);
    fs::path calls = game.Path() / "engine_calls.jsonl";
    std::vector<std::string> hostArguments = {"--frames", "200", "--fps", "60", "--dt", "0.05", "--engine-calls", calls.string()};
    if (!playerEvents.empty()) {
        fs::path events = game.Path() / "player_events.jsonl";
        std::ofstream(events) << playerEvents;
        hostArguments.insert(hostArguments.end(), {"--player-events", events.string()});
    }
    Session session;
    session.result = game.Run(hostArguments, gameArguments);
    std::ifstream in(calls);
    for (std::string line; std::getline(in, line);) session.calls.push_back(json::parse(line));
    return session;
}

// The same run logged in to the server; `playerEvents` as above.
Session RunInSession(const GameServerProcess& server, const std::string& playerEvents = "") {
    std::string address = server.Address();
    return RunWithBundleScripts({"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + address.substr(address.rfind(':') + 1),
                                 "--vantorel-token=tok-scriptface"},
                                playerEvents);
}

void ExpectCleanRun(const Session& session) {
    const std::string& output = session.result.output;
    ASSERT_EQ(session.result.exitCode, 0) << output;
    EXPECT_NE(output.find(" files (0 left out)"), std::string::npos) << output;
    EXPECT_EQ(output.find("[scripts] [error]"), std::string::npos) << output;
}

TEST(BundleScriptsInASession, TheServersHealthReachesThePlayersPoolAndThePumpPollsTenTimesASecond) {
    GameServerProcess server(
        {"--character", Vantorel::Testing::kPlayingCharacter, "--script", GameServerProcess::WriteScript("health.jsonl", R"({"at": 0.3, "kind": "LocalPlayerHealth", "health": 30, "maxHealth": 120})"
                                                                    "\n")
                         .string()});
    ASSERT_TRUE(server.started());
    Session session = RunInSession(server);
    ExpectCleanRun(session);
    EXPECT_NE(session.result.output.find("Login accepted"), std::string::npos) << session.result.output;

    std::vector<json> pools = session.CallsOf("RequestSettingStatPoolValue");
    ASSERT_EQ(pools.size(), 1u) << session.result.output;
    EXPECT_EQ(pools[0]["class"], "gameStatPoolsSystem");
    EXPECT_EQ(pools[0]["args"][1], "Health");
    EXPECT_FLOAT_EQ(pools[0]["args"][2].get<float>(), 25.0f) << "30 of 120";
    EXPECT_EQ(pools[0]["args"][4], true) << "a per cent";

    // The pump asks once a tick (the queue is empty), every 0.1 s of engine time.
    std::set<uint64_t> frames;
    for (const json& poll : session.CallsOf("VantorelUI_Poll")) frames.insert(poll["frame"].get<uint64_t>());
    ASSERT_GE(frames.size(), 2u) << session.result.output;
    double seconds = static_cast<double>(*frames.rbegin() - *frames.begin()) * kFrameSeconds;
    double perSecond = static_cast<double>(frames.size() - 1) / seconds;
    EXPECT_NEAR(perSecond, 10.0, 0.5);
    EXPECT_GE(frames.size(), 95u) << "from the attachment to the end of 10 s";
}

// The player crouches in the air and looks 10 degrees down to the north-west: the bundle's
// scripts read it from the game's state and the plug-in sends it.
TEST(BundleScriptsInASession, ThePlayersStatesAndAimReachTheServer) {
    GameServerProcess server({"--character", Vantorel::Testing::kPlayingCharacter});
    ASSERT_TRUE(server.started());
    Session session = RunInSession(server, "{\"at\": 20, \"moveFlags\": 5}\n{\"at\": 20, \"aim\": [-10, 45]}\n");
    ExpectCleanRun(session);
    std::vector<json> states = server.Received(3);
    ASSERT_FALSE(states.empty()) << session.result.output;
    size_t first = 0;
    while (first < states.size() && !states[first]["fields"]["crouch"].get<bool>()) ++first;
    ASSERT_GE(first, 1u) << "standing before the events";
    ASSERT_LE(first + 10, states.size()) << "crouching from the events to the end";
    for (size_t k = 0; k < states.size(); ++k) {
        const json& f = states[k]["fields"];
        bool after = k >= first;
        EXPECT_EQ(f["crouch"], after) << k;
        EXPECT_EQ(f["airborne"], after) << k;
        EXPECT_NEAR(f["aimPitch"].get<double>(), after ? -10 : 0, 1e-3) << k;
        EXPECT_NEAR(f["aimYaw"].get<double>(), after ? 45 : 0, 1e-3) << k;
    }
}

// The stand-in game raises the player's input and equipment as the game's events, and the
// bundle's hooks hand them to the tracker.
TEST(BundleScriptsInASession, AJumpAndAnEquipReachTheServerThroughTheBundlesHooks) {
    GameServerProcess server({"--character", Vantorel::Testing::kPlayingCharacter});
    ASSERT_TRUE(server.started());
    Session session = RunInSession(server,
                                   "{\"at\": 5, \"input\": {\"name\": \"Jump\", \"type\": 1}}\n"
                                   "{\"at\": 6, \"equip\": {\"slot\": 12, \"item\": 555, \"weapon\": true}}\n");
    ExpectCleanRun(session);
    std::vector<json> actions = session.CallsOf("RecordPlayerAction");
    ASSERT_EQ(actions.size(), 1u) << session.result.output;
    EXPECT_EQ(actions[0]["args"][0], "Jump");
    std::vector<json> equips = session.CallsOf("OnItemEquipped");
    ASSERT_EQ(equips.size(), 1u) << session.result.output;
    EXPECT_EQ(equips[0]["args"][2], true) << "a weapon";
    ASSERT_TRUE(TestSupport::Eventually([&] { return server.Received(7).size() == 1; })) << session.result.output;
    EXPECT_EQ(server.Received(7)[0]["fields"], (json{{"slot", 12}, {"item", 555}, {"isWeapon", 1}, {"unequip", 0}}));
    EXPECT_EQ(server.Received(2).size(), 1u) << "the jump";
}

// A shot with a weapon in hand and one with empty hands: the stand-in game fires as the game
// does (the weapon in the right hand, the camera at the start) and the bundle's hook reports
// what it reads there, the camera's direction made of length 1.
TEST(BundleScriptsInASession, ShotsReachTheServerThroughTheBundlesHook) {
    GameServerProcess server({"--character", Vantorel::Testing::kPlayingCharacter});
    ASSERT_TRUE(server.started());
    Session session = RunInSession(server,
                                   "{\"at\": 5, \"shoot\": {\"item\": 171, \"start\": [1, 2, 3], \"direction\": [0, 1, 0]}}\n"
                                   "{\"at\": 6, \"shoot\": {\"item\": 0, \"start\": [4, 5, 6], \"direction\": [0, 0, -2]}}\n");
    ExpectCleanRun(session);
    const struct {
        int item;
        double start[3], direction[3];  // as the tracker got them
    } fired[] = {{171, {1, 2, 3}, {0, 1, 0}}, {0, {4, 5, 6}, {0, 0, -1}}};
    auto vector = [](const double (&v)[3], double w) { return json{{"X", v[0]}, {"Y", v[1]}, {"Z", v[2]}, {"W", w}}; };
    auto point = [](const double (&v)[3]) { return json{{"x", v[0]}, {"y", v[1]}, {"z", v[2]}}; };
    std::vector<json> hooked = session.CallsOf("OnLocalShoot");
    ASSERT_EQ(hooked.size(), 2u) << session.result.output;
    ASSERT_TRUE(TestSupport::Eventually([&] { return server.Received(8).size() == 2; })) << session.result.output;
    std::vector<json> shots = server.Received(8);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(hooked[k]["args"], (json{fired[k].item, vector(fired[k].start, 1), vector(fired[k].direction, 0)})) << k;
        EXPECT_EQ(shots[k]["fields"]["item"], fired[k].item) << k;
        EXPECT_EQ(shots[k]["fields"]["start"], point(fired[k].start)) << k;
        EXPECT_EQ(shots[k]["fields"]["direction"], point(fired[k].direction)) << k;
    }
}

TEST(BundleScriptsInASession, WithoutASessionThePumpNeverPolls) {
    Session session = RunWithBundleScripts({});
    ExpectCleanRun(session);
    EXPECT_TRUE(session.CallsOf("VantorelUI_Poll").empty());
    EXPECT_FALSE(session.CallsOf("VantorelMP_IsActive").empty()) << "the scripts asked";
}

}  // namespace
