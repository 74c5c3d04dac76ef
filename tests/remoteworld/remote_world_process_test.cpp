// The remote world end to end: the game server plays six remote players walking their circles
// (losing and delaying some of their batches) and destroys two of them; the stand-in game with the
// plug-in shows them as copies and writes its world out every frame, while its local player walks
// a few metres. The copies must follow the server's paths, and the server must follow the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/remote_paths.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::GameFolder;
using TestSupport::Sightings;
using Vantorel::Testing::GameServerProcess;

constexpr int kFrames = 600;
constexpr uint64_t kFirstRemote = 1000;
constexpr int kRemotes = 6;
constexpr uint64_t kDestroyed[] = {1001, 1004};
// The local player: stands 1 s, walks 3 s along +x at 1.5 m/s, then stands.
constexpr int kWalkFrom = 60, kWalkFrames = 180;
constexpr float kWalkSpeed = 1.5f;

// The walk goes by the game's frame time, as the game's own movement does: a frame that a busy
// machine delays walks further, and the plug-in measures the same speed.
std::string PlayerEvents() {
    return "{\"at\": 0, \"moveFlags\": 0}\n{\"at\": " + std::to_string(kWalkFrom) + ", \"walk\": {\"to\": [" +
           std::to_string(kWalkSpeed * kWalkFrames / 60.0) + ", -8, 0], \"speed\": " + std::to_string(kWalkSpeed) + "}}\n";
}

class RemoteWorldProcessTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string script;
        for (uint64_t id : kDestroyed) script += "{\"at\": 6, \"kind\": \"DestroyEntity\", \"netId\": " + std::to_string(id) + "}\n";
        scriptFile_ = GameServerProcess::WriteScript("remote-world-" + std::string(GetParam()), script);
    }
    void TearDown() override { fs::remove(scriptFile_); }
    fs::path scriptFile_;
};

TEST_P(RemoteWorldProcessTest, CopiesFollowTheRemotesAndTheServerFollowsThePlayer) {
    GameServerProcess server({"--remotes", std::to_string(kRemotes), "--remote-loss", "5", "--remote-jitter", "30",
                              "--script", scriptFile_.string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    fs::create_directories(game.PluginFolder());
    std::ofstream(game.PluginFolder() / "vantorel.ini") << GetParam() << "\n";
    fs::path events = game.Path() / "player-events.jsonl";
    std::ofstream(events) << PlayerEvents();
    fs::path world = game.Path() / "world.jsonl";
    std::string port = server.Address().substr(server.Address().rfind(':') + 1);
    TestSupport::ChildResult result = game.Run(
        {"--frames", std::to_string(kFrames), "--fps", "60", "--player-at", "0,-8,0", "--dump-world", world.string(),
         "--player-events", events.string()},
        {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + port, "--vantorel-token=tok-world"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ASSERT_NE(result.output.find("Login accepted"), std::string::npos) << result.output;
    std::ifstream dumped(world);
    ASSERT_EQ(std::count(std::istreambuf_iterator<char>(dumped), std::istreambuf_iterator<char>(), '\n'), kFrames);
    size_t doubled = 0;
    std::map<std::string, Sightings> copies = TestSupport::CopiesInDump(world, doubled);
    EXPECT_EQ(doubled, 0u) << "one copy at a time";
    std::vector<json> log = server.LogLines();

    // The server's side: when each remote was announced and destroyed, and its true path.
    std::map<std::string, double> spawnedAt = TestSupport::SentAt(log, "SpawnEntity");
    std::map<std::string, double> destroyedAt = TestSupport::SentAt(log, "DestroyEntity");
    std::map<std::string, TestSupport::Path> paths = TestSupport::ServerPaths(log);
    ASSERT_EQ(spawnedAt.size(), static_cast<size_t>(kRemotes));
    ASSERT_EQ(destroyedAt.size(), std::size(kDestroyed));

    for (int i = 0; i < kRemotes; ++i) {
        std::string id = std::to_string(kFirstRemote + i);
        SCOPED_TRACE("remote " + id);
        const Sightings& seen = copies[id];
        ASSERT_FALSE(seen.empty());
        EXPECT_LE(seen.front().first - spawnedAt[id], 2.0) << "a copy within 2 s of its spawn";
        if (destroyedAt.contains(id)) {
            EXPECT_LE(seen.back().first - destroyedAt[id], 1.0) << "gone within 1 s of its destruction";
        }
        // After 1.5 s the copy follows the path at one delay.
        double from = seen.front().first + 1.5;
        double until = destroyedAt.contains(id) ? destroyedAt[id] : 1e300;
        Sightings followed;
        for (const auto& sample : seen) {
            if (sample.first >= from && sample.first < until) followed.push_back(sample);
        }
        ASSERT_GT(followed.size(), 60u);
        TestSupport::Following best = TestSupport::BestFollowing(followed, paths[id]);
        EXPECT_LE(best.meanError, 1.0) << "at a delay of " << best.delay << " s";
        EXPECT_LE(best.largestError, 2.5) << "at a delay of " << best.delay << " s";
        // No snaps: at most 0.3 m a 60th of a second.
        TestSupport::Steps steps = TestSupport::StepsOf(followed);
        EXPECT_GE(steps.moving * 10, (followed.size() - 1) * 7) << "moving in 7 of 10 frames";
        EXPECT_LE(steps.largest, 0.3) << "metres in a 60th of a second";
    }

    // The player's states: 10 a second or more, following the walk, with its gait.
    std::vector<json> states = server.Received(3);
    ASSERT_FALSE(states.empty());
    double first = states.front()["t"], last = states.back()["t"];
    EXPECT_GE(states.size() / (last - first), 10.0);
    double walkEnd = kWalkSpeed * kWalkFrames / 60.0;
    bool sawStanding = false, sawWalking = false, sawStopped = false;
    double stoppedAt = -1;
    for (const json& state : states) {
        const json& f = state["fields"];
        EXPECT_EQ(f["flags"].get<int>() & 0x10, 0x10);
        EXPECT_NEAR(f["y"].get<double>(), -8, 1e-3);
        double x = f["x"];
        int gait = f["gait"];
        if (x < 0.01) {
            sawStanding = true;
            EXPECT_EQ(gait, 0) << "standing";
        } else if (x > 0.5 && x < walkEnd - 0.5) {
            sawWalking = true;
            EXPECT_GE(gait, 1) << "walking at " << x;
        } else if (std::fabs(x - walkEnd) < 1e-3) {
            if (stoppedAt < 0) stoppedAt = state["t"];
            if (state["t"].get<double>() - stoppedAt < 0.3) continue;
            sawStopped = true;
            EXPECT_EQ(gait, 0) << "stopped";
        }
    }
    EXPECT_TRUE(sawStanding && sawWalking && sawStopped);

    std::vector<double> stamps;
    for (const json& text : server.Received(11)) {
        if (text["fields"]["text"].get<std::string>().starts_with("TS|")) stamps.push_back(text["t"]);
    }
    ASSERT_FALSE(stamps.empty()) << "a ping report every 5 s";
    for (size_t k = 1; k < stamps.size(); ++k) EXPECT_NEAR(stamps[k] - stamps[k - 1], 5, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Profiles, RemoteWorldProcessTest, testing::Values("", "locomotion=v2"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).empty() ? std::string("Defaults") : std::string("LocomotionV2");
                         });

}  // namespace
