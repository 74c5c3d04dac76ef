// Cars end to end. Remote cars: the game server drives two cars round their courses (losing and
// delaying some of their batches); the stand-in game with the plug-in shows them as copies and
// writes its world out every frame. The copies must follow the server's courses smoothly, and the
// plug-in must report them as each scheme does. A world car: the local player takes a remote's
// car, drives it through a standing remote player and a standing remote car, and leaves it
// moving; the server must hear the car, the run-over, the pushes and the lease.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/remote_paths.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::GameFolder;
using Vantorel::Testing::GameServerProcess;

constexpr int kFrames = 600;
constexpr int kCars = 2;
constexpr uint64_t kFirstCar = 2000;
constexpr double kEpochChangeAt = 5;  // seconds after the login: car 2000's owner changes

using TestSupport::Sightings;

// The (last) copy of this remote in the world dump as its last frame shows it: its entity id (0
// without one) and whether something other than its own physics moved it.
struct LastCopy {
    uint64_t entity = 0;
    bool forced = false;
};
LastCopy LastCopyOf(const fs::path& dump, const std::string& netId) {
    LastCopy copy;
    std::ifstream in(dump);
    for (std::string text; std::getline(in, text);) {
        json frame = json::parse(text);
        for (const json& e : frame["entities"]) {
            if (e.value("netId", "") == netId) copy = {e["id"].get<uint64_t>(), e.value("forced", false)};
        }
    }
    return copy;
}

// When the server sent each text line.
std::map<std::string, double> TextsSentAt(const std::vector<json>& log) {
    std::map<std::string, double> sent;
    for (const json& line : log) {
        if (line.value("event", "") == "sent" && line["fields"].contains("text")) sent[line["fields"]["text"]] = line["wall"];
    }
    return sent;
}

// The plug-in's lines that start with `prefix` and name this entity.
std::vector<std::string> LinesAbout(const std::string& output, const std::string& prefix, uint64_t entity) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string key = prefix + std::to_string(entity);
    for (std::string line; std::getline(in, line);) {
        if (line.find(key) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// The time of a log line "[HH:MM:SS.mmm] ...".
double SecondsOfDay(const std::string& line) {
    int hours = 0, minutes = 0;
    double seconds = 0;
    if (std::sscanf(line.c_str(), "[%d:%d:%lf]", &hours, &minutes, &seconds) != 3) return -1;
    return hours * 3600 + minutes * 60 + seconds;
}

struct Profile {
    const char* name;
    const char* options;
    bool v2;
};

class RemoteCarProcessTest : public testing::TestWithParam<Profile> {};

TEST_P(RemoteCarProcessTest, CopiesFollowTheServersCoursesAndReportAsTheirSchemeDoes) {
    const Profile& profile = GetParam();
    const std::string newOwner = "WV|2000|0|0|0|player|0|2";
    fs::path script = GameServerProcess::WriteScript(
        std::string("remote-cars-") + profile.name,
        "{\"at\": " + std::to_string(kEpochChangeAt) + ", \"kind\": \"SyncText\", \"text\": \"" + newOwner + "\"}\n");
    GameServerProcess server({"--remote-cars", std::to_string(kCars), "--remote-loss", "5", "--remote-jitter", "30",
                              "--script", script.string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    fs::create_directories(game.PluginFolder());
    std::ofstream(game.PluginFolder() / "vantorel.ini") << profile.options;
    fs::path world = game.Path() / "world.jsonl";
    std::string port = server.Address().substr(server.Address().rfind(':') + 1);
    TestSupport::ChildResult result = game.Run(
        {"--frames", std::to_string(kFrames), "--fps", "60", "--player-at", "0,-8,0", "--dump-world", world.string()},
        {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + port, "--vantorel-token=tok-cars"});
    fs::remove(script);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ASSERT_NE(result.output.find("Login accepted"), std::string::npos) << result.output;
    size_t doubled = 0;
    std::map<std::string, Sightings> copies = TestSupport::CopiesInDump(world, doubled);
    EXPECT_EQ(doubled, 0u) << "one copy of a car at a time";
    std::vector<json> log = server.LogLines();
    std::map<std::string, TestSupport::Path> paths = TestSupport::ServerPaths(log);
    std::map<std::string, double> textsSentAt = TextsSentAt(log);
    ASSERT_TRUE(textsSentAt.contains(newOwner));
    double epochChangedAt = textsSentAt[newOwner];

    for (int i = 0; i < kCars; ++i) {
        std::string id = std::to_string(kFirstCar + i);
        SCOPED_TRACE("car " + id);
        const Sightings& seen = copies[id];
        ASSERT_FALSE(seen.empty());
        LastCopy last = LastCopyOf(world, id);
        uint64_t entity = last.entity;
        // The second scheme places its cars on the engine's simple movement; the older one teleports.
        EXPECT_EQ(last.forced, profile.v2);
        // After 2 s the copy follows the course at one delay, without snaps: at most 0.6 m a 60th
        // of a second, but in the second after its owner changed (a hard set). A frame that a
        // loaded machine held back for more than six frames' time leaves the copy behind, and the
        // half second after it catches up: those frames count toward the mean only.
        Sightings followed, beforeOwnerChange, afterOwnerChange, steady;
        double catchingUpUntil = 0;
        for (const auto& sample : seen) {
            if (sample.first < seen.front().first + 2) continue;
            if (!followed.empty() && sample.first - followed.back().first > 0.1) catchingUpUntil = sample.first + 0.5;
            followed.push_back(sample);
            if (sample.first < catchingUpUntil) continue;
            steady.push_back(sample);
            bool settling = id == "2000" && sample.first >= epochChangedAt && sample.first < epochChangedAt + 1;
            if (settling) continue;
            (sample.first < epochChangedAt ? beforeOwnerChange : afterOwnerChange).push_back(sample);
        }
        ASSERT_GT(followed.size(), 120u);
        EXPECT_GE(steady.size() * 10, followed.size() * 8) << "a machine too loaded to judge the copies";
        TestSupport::Following best = TestSupport::BestFollowing(followed, paths[id]);
        EXPECT_LE(best.meanError, 1.5) << "at a delay of " << best.delay << " s";
        TestSupport::Following steadyBest = TestSupport::BestFollowing(steady, paths[id]);
        EXPECT_LE(steadyBest.largestError, 4.0) << "at a delay of " << steadyBest.delay << " s";
        EXPECT_LE(TestSupport::StepsOf(beforeOwnerChange).largest, 0.6) << "metres in a 60th of a second";
        EXPECT_LE(TestSupport::StepsOf(afterOwnerChange).largest, 0.6) << "metres in a 60th of a second";

        if (!profile.v2) {
            std::vector<std::string> reports = LinesAbout(result.output, "Remote vehicle ", entity);
            ASSERT_GE(reports.size(), 2u) << result.output;
            // Every 3 s of the game's frame time. The lines' wall times move with their frames: a
            // late frame that wrote one report brings the next up to a frame's delay sooner, and a
            // loaded machine's long frames (clamped by the game's tick) make it later.
            for (size_t k = 1; k < reports.size(); ++k) {
                double gap = SecondsOfDay(reports[k]) - SecondsOfDay(reports[k - 1]);
                EXPECT_GE(gap, 2.5) << reports[k];
                EXPECT_LE(gap, 4.5) << reports[k];
            }
            continue;
        }
        EXPECT_NE(result.output.find("[vehicleforce] simple movement available"), std::string::npos) << result.output;
        std::regex gears("\\[vehv2\\] " + std::to_string(entity) + ": gears \\d+");
        EXPECT_TRUE(std::regex_search(result.output, gears)) << result.output;
        // The 3 s summaries: following or pulling, rarely snapping or kinematic.
        std::regex summary("\\[vehv2\\] " + std::to_string(entity) +
                           ": .* follow (\\d+) pull (\\d+) snap (\\d+) wait \\d+ kinematic (\\d+)");
        int summaries = 0;
        for (const std::string& line : LinesAbout(result.output, "[vehv2] ", entity)) {
            std::smatch m;
            if (!std::regex_search(line, m, summary)) continue;
            ++summaries;
            int smooth = std::stoi(m[1]) + std::stoi(m[2]), rough = std::stoi(m[3]) + std::stoi(m[4]);
            EXPECT_GE(smooth, 10 * rough) << line;
            EXPECT_GT(smooth, 0) << line;
        }
        EXPECT_GE(summaries, 2) << result.output;
        if (id == "2000") {
            std::string entityText = std::to_string(entity);
            EXPECT_NE(result.output.find("[vehv2] " + entityText + ": owner epoch 1 -> 2, history dropped"), std::string::npos)
                << result.output;
            EXPECT_NE(result.output.find("[vehv2] " + entityText + ": hard set"), std::string::npos) << result.output;
        }
    }
}

// The scripted world-car run, on the game's driven clock (a 60th of a second a frame).
constexpr uint64_t kPlayerRecord = 0x1F1B6AA3BCull;  // "Character.CitizenRichMaleCasual"
constexpr uint64_t kCarRecord = 0x12911864CCull;     // "Vehicle.StandInCar"
constexpr double kWalkerX = 20, kStandingCarX = 40;  // on the line y = 0, ahead of the world car at 0
constexpr double kDriveSpeed = 8;
constexpr int kMountFrame = 60, kDriveFrame = 61, kLeaveFrame = kDriveFrame + 6 * 60 + 30;  // left at x = 52
constexpr int kWorldCarFrames = kLeaveFrame + 3 * 60;

// The spawns, the world car's line with owner epoch 5, and 20 batches a second that keep the
// walker and the standing car where they stand.
std::string WorldCarScript() {
    auto spawn = [](uint64_t netId, uint64_t record, double x) {
        return "{\"at\": 0, \"kind\": \"SpawnEntity\", \"netId\": " + std::to_string(netId) + ", \"record\": " +
               std::to_string(record) + ", \"x\": " + std::to_string(x) + ", \"y\": 0, \"z\": 0}\n";
    };
    std::string script = spawn(3000, kPlayerRecord, kWalkerX) + spawn(2000, kCarRecord, kStandingCarX) +
                         spawn(2001, kCarRecord, 0) +
                         "{\"at\": 0, \"kind\": \"SyncText\", \"text\": \"WV|2001|0|0|0|player|0|5\"}\n";
    for (int k = 1; k <= kWorldCarFrames / 3 + 20; ++k) {
        std::string at = std::to_string(k * 0.05), time = std::to_string(k * 50);
        script += "{\"at\": " + at + ", \"reliable\": false, \"kind\": \"EntityTransformBatch\", \"serverTime\": " + time +
                  ", \"entries\": [{\"netId\": 3000, \"time\": " + time + ", \"x\": " + std::to_string(kWalkerX) +
                  ", \"gait\": 0, \"velocity\": [0, 0, 0]}, {\"netId\": 2000, \"time\": " + time +
                  ", \"x\": " + std::to_string(kStandingCarX) + ", \"vehicle\": {\"rpm\": 800}}]}\n";
    }
    return script;
}

std::string WorldCarEvents() {
    std::string drive = std::to_string(kDriveFrame);
    return "{\"at\": " + std::to_string(kMountFrame) + ", \"mount\": {\"netId\": 2001}}\n" +
           "{\"at\": " + drive + ", \"drive\": {\"netId\": 2001, \"on\": true}}\n" +
           "{\"at\": " + drive + ", \"carVelocity\": {\"netId\": 2001, \"velocity\": [" + std::to_string(kDriveSpeed) +
           ", 0, 0]}}\n" + "{\"at\": " + std::to_string(kLeaveFrame) + ", \"unmount\": {\"netId\": 2001}}\n";
}

std::vector<std::pair<double, std::string>> CommandsReceived(const GameServerProcess& server, const std::string& prefix) {
    std::vector<std::pair<double, std::string>> commands;
    for (const json& text : server.Received(11)) {
        std::string line = text["fields"]["text"];
        if (line.starts_with(prefix)) commands.emplace_back(text["t"].get<double>(), line);
    }
    return commands;
}

TEST(WorldCarProcessTest, ADrivenCarRunsOverPushesAndIsLeasedAfterItsDriverLeaves) {
    fs::path script = GameServerProcess::WriteScript("world-car", WorldCarScript());
    GameServerProcess server({"--script", script.string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    fs::create_directories(game.PluginFolder());
    std::ofstream(game.PluginFolder() / "vantorel.ini") << "vehicles=v2\n";
    fs::path events = game.Path() / "player-events.jsonl";
    std::ofstream(events) << WorldCarEvents();
    fs::path world = game.Path() / "world.jsonl";
    std::string port = server.Address().substr(server.Address().rfind(':') + 1);
    TestSupport::ChildResult result = game.Run(
        {"--frames", std::to_string(kWorldCarFrames + 120), "--fps", "60", "--dt", std::to_string(1.0 / 60), "--player-at",
         "0,-3,0", "--dump-world", world.string(), "--player-events", events.string()},
        {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + port, "--vantorel-token=tok-world-car"});
    fs::remove(script);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ASSERT_NE(result.output.find("Login accepted"), std::string::npos) << result.output;
    uint64_t worldCar = LastCopyOf(world, "2001").entity;
    ASSERT_NE(worldCar, 0u) << "the world car has a copy";
    std::string car = std::to_string(worldCar);

    // While driven and leased: the car's transforms under its owner epoch, 10 a second or more.
    std::vector<double> sent;
    for (const json& transform : server.Received(9)) {
        const json& f = transform["fields"];
        EXPECT_EQ(f["worldCarId"], 2001u);
        EXPECT_EQ(f["ownerEpoch"], 5u);
        sent.push_back(transform["t"]);
    }
    ASSERT_GE(sent.size(), 20u) << result.output;
    EXPECT_GE(static_cast<double>(sent.size() - 1) / (sent.back() - sent.front()), 10.0);
    // Past the point where the driver left, the lease goes on sending it as it coasts.
    double leftAt = kDriveSpeed * (kLeaveFrame - kDriveFrame) / 60.0;
    std::vector<double> leased;
    for (const json& transform : server.Received(9)) {
        if (transform["fields"]["x"].get<double>() > leftAt + 0.5) leased.push_back(transform["t"]);
    }
    ASSERT_GE(leased.size(), 10u) << result.output;
    EXPECT_GE(leased.back() - leased.front(), 1.5);

    std::vector<std::pair<double, std::string>> runOvers = CommandsReceived(server, "CMD|/wv_runover");
    ASSERT_EQ(runOvers.size(), 1u) << result.output;
    EXPECT_EQ(runOvers.front().second, "CMD|/wv_runover 3000 8.0");
    std::vector<std::pair<double, std::string>> pushes = CommandsReceived(server, "CMD|/wv_push");
    ASSERT_FALSE(pushes.empty()) << result.output;
    for (size_t k = 0; k < pushes.size(); ++k) {
        EXPECT_EQ(pushes[k].second, "CMD|/wv_push 2000 4.80 0.00 0.00");
        // Sent a 0.3 s cooldown of game frames apart; the transport may bunch two a little.
        if (k > 0) {
            EXPECT_GE(pushes[k].first - pushes[k - 1].first, 0.25);
        }
    }
    EXPECT_LE(pushes.size(), 2u) << "only while it closes within 4 m (half a second at 8 m/s)";

    EXPECT_NE(result.output.find("[vehv2] left " + car + " at 8.0 m/s"), std::string::npos) << result.output;
    std::regex ended("\\[vehv2\\] lease of " + car + " ended after 2\\.0\\d s: time");
    EXPECT_TRUE(std::regex_search(result.output, ended)) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Profiles, RemoteCarProcessTest,
                         testing::Values(Profile{"Defaults", "", false}, Profile{"V2", "vehicles=v2\nveh_diag=1\n", true}),
                         [](const testing::TestParamInfo<Profile>& info) { return std::string(info.param.name); });

}  // namespace
