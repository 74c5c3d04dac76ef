// Copies driven through the engine end to end, on the road of the shipped options file: the game
// server plays four remote players walking their circles (losing and delaying some batches), each
// with a look body, and one of them climbs; the stand-in game with the plug-in drives their copies
// under the plug-in's own move controller with the animation layer, and plays the local player's
// double beside the walking player. A game build whose "send block" differs by one byte keeps the
// copy drive and its diagnostic hooks off, and the copies walk by the AI mover instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "platform/engine/move_controllers.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/remote_paths.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::GameFolder;
using TestSupport::Sightings;
using Vantorel::Testing::GameServerProcess;

constexpr int kRemotes = 4;
constexpr uint64_t kFirstRemote = 1000;
constexpr const char* kClimber = "1001";

struct Played {
    std::string output;
    std::vector<json> serverLog;
    std::vector<json> frames;  // the world dump, one frame a line
    fs::path pluginFolder;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The log's lines that match, each with its groups.
std::vector<std::smatch> Matches(const std::string& output, const std::string& pattern) {
    std::vector<std::smatch> found;
    std::regex line(pattern);
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
        found.push_back(*it);
    }
    return found;
}

// The shipped options, without the web overlay, with the copy drive's and the layer's tables.
std::string ShippedOptions() {
    std::ifstream shipped(fs::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/red4ext/plugins/VantorelMP/vantorel.ini");
    std::string text, options;
    while (std::getline(shipped, text)) options += (text.starts_with("webui=") ? "webui=0" : text) + "\n";
    return options + "copydrive_probe=1\nanim_layer_diag=1\n";
}

class CopyDriveProcessTest : public testing::Test {
protected:
    void TearDown() override {
        for (const fs::path& file : files_) fs::remove(file);
    }

    // The remotes' profiles at once and a climb of one remote after 5 s; the player stands 1 s,
    // walks 4 m along +x at 1.5 m/s, then stands.
    Played Play(const std::string& name, int frames, std::vector<std::string> hostOptions,
                const std::string& moreOptions = "") {
        std::string script;
        for (int i = 0; i < kRemotes; ++i) {
            std::string profile = "PROFILE|" + std::to_string(kFirstRemote + i) + "|m|x|W0|L:1:m";
            script += json{{"at", 0}, {"kind", "SyncText"}, {"text", profile}}.dump() + "\n";
        }
        script += json{{"at", 5}, {"kind", "SyncText"}, {"text", std::string("TRV|") + kClimber + "|1|0|0|0|0|0.5|1.2|1.2|0.3|0"}}
                      .dump() + "\n";
        files_.push_back(GameServerProcess::WriteScript("copy-drive-" + name, script));
        GameServerProcess server({"--remotes", std::to_string(kRemotes), "--remote-loss", "5", "--remote-jitter", "30",
                                  "--script", files_.back().string()});
        EXPECT_TRUE(server.started());
        GameFolder game;
        fs::create_directories(game.PluginFolder());
        std::ofstream(game.PluginFolder() / "vantorel.ini") << ShippedOptions() << moreOptions;
        fs::path events = game.Path() / "player-events.jsonl";
        std::ofstream(events) << "{\"at\": 0, \"moveFlags\": 0}\n"
                                 "{\"at\": 60, \"walk\": {\"to\": [4, -8, 0], \"speed\": 1.5}}\n";
        fs::path world = game.Path() / "world.jsonl";
        std::string port = server.Address().substr(server.Address().rfind(':') + 1);
        std::vector<std::string> options{"--frames", std::to_string(frames), "--fps", "60", "--player-at", "0,-8,0",
                                         "--dump-world", world.string(), "--player-events", events.string()};
        options.insert(options.end(), hostOptions.begin(), hostOptions.end());
        TestSupport::ChildResult result = game.Run(
            options, {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + port, "--vantorel-token=tok-drive"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        Played run{result.output, server.LogLines(), {}, game.PluginFolder()};
        std::ifstream in(world);
        for (std::string text; std::getline(in, text);) run.frames.push_back(json::parse(text));
        EXPECT_EQ(run.frames.size(), static_cast<size_t>(frames));
        std::ifstream loco(game.PluginFolder() / "vantorel_loco.csv");
        loco_.assign(std::istreambuf_iterator<char>(loco), std::istreambuf_iterator<char>());
        std::map<std::string, Sightings> copies = TestSupport::CopiesInDump(world, doubled_);
        copies_ = std::move(copies);
        return run;
    }

    // Each copy follows its remote's path at one delay and walks without snaps (at most 0.3 m in a
    // 60th of a second), from 1.5 s after it appeared.
    void ExpectCopiesFollowTheirPaths(const Played& run) {
        EXPECT_EQ(doubled_, 0u) << "one copy at a time";
        std::map<std::string, TestSupport::Path> paths = TestSupport::ServerPaths(run.serverLog);
        for (int i = 0; i < kRemotes; ++i) {
            std::string id = std::to_string(kFirstRemote + i);
            SCOPED_TRACE("remote " + id);
            ASSERT_FALSE(copies_[id].empty());
            Sightings followed;
            for (const auto& sample : copies_[id]) {
                if (sample.first >= copies_[id].front().first + 1.5) followed.push_back(sample);
            }
            ASSERT_GT(followed.size(), 60u);
            TestSupport::Following best = TestSupport::BestFollowing(followed, paths[id]);
            EXPECT_LE(best.meanError, 1.0) << "at a delay of " << best.delay << " s";
            EXPECT_LE(best.largestError, 2.5) << "at a delay of " << best.delay << " s";
            TestSupport::Steps steps = TestSupport::StepsOf(followed);
            EXPECT_GE(steps.moving * 10, (followed.size() - 1) * 7) << "moving in 7 of 10 frames";
            EXPECT_LE(steps.largest, 0.3) << "metres in a 60th of a second";
        }
    }

    // The copies' entities in the last frame by network id, and their entity ids.
    static std::map<std::string, json> LastCopies(const Played& run) {
        std::map<std::string, json> copies;
        for (const json& entity : run.frames.back()["entities"]) {
            if (entity.contains("netId")) copies[entity["netId"].get<std::string>()] = entity;
        }
        return copies;
    }

    std::vector<fs::path> files_;
    std::string loco_;
    std::map<std::string, Sightings> copies_;
    size_t doubled_ = 0;
};

TEST_F(CopyDriveProcessTest, CopiesRunUnderTheCopyDriveWithTheLayerAndTheDoubleFollowsThePlayer) {
    Played run = Play("shipped", 900, {"--double"});
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "[copydrive] engine functions resolved")) << out;
    EXPECT_TRUE(Has(out, "[copydrive] AI hooks attached"));
    std::vector<std::smatch> gameThread = Matches(out, R"(\[thread\] game thread (\d+))");
    ASSERT_EQ(gameThread.size(), 1u);

    std::map<std::string, json> copies = LastCopies(run);
    ASSERT_EQ(copies.size(), static_cast<size_t>(kRemotes));
    std::map<std::string, std::string> remoteOfEntity;
    for (const auto& [netId, copy] : copies) {
        SCOPED_TRACE("remote " + netId);
        std::string entity = std::to_string(copy["id"].get<uint64_t>());
        remoteOfEntity[entity] = netId;
        EXPECT_TRUE(Has(out, "[copydrive] " + netId + ": engaged, entity " + entity));
        EXPECT_TRUE(Has(out, "[copydrive] " + netId + ": AI agent retired"));
        std::vector<std::smatch> stats = Matches(
            out, "\\[copydrive\\] " + netId + R"(: (\d+) steps on thread (\d+), \d+ anim calls on thread \d+, driver (\w+), gap [\d.]+ m, AI (\w+))");
        ASSERT_FALSE(stats.empty()) << "a stats line";
        for (const std::smatch& line : stats) {
            EXPECT_GT(std::stoul(line[1]), 0u);
            EXPECT_NE(line[2], gameThread[0][1].str()) << "move steps on an engine thread";
            EXPECT_EQ(line[3], "bound");
            EXPECT_EQ(line[4], "stopped");
        }
        EXPECT_EQ(copy["controller"], "VantorelCopyDrive");
        EXPECT_EQ(copy["ai"], "stopped");
        EXPECT_TRUE(Has(out, "[animlayer] " + netId + ": layer on, "));
        std::vector<std::smatch> summaries = Matches(out, "\\[animlayer\\] " + netId + R"(: body .*slip mean ([\d.]+) )");
        ASSERT_GE(summaries.size(), 5u) << "a summary every 2 s";
        for (const std::smatch& summary : summaries) EXPECT_LT(std::stod(summary[1]), 0.5) << summary[0];
    }
    ExpectCopiesFollowTheirPaths(run);

    // The blocks that the engine's driver received while the copies walked; the climb holds the
    // climbing copy's own steps (style and action 0) while it plays.
    std::string climber = std::to_string(copies[kClimber]["id"].get<uint64_t>());
    std::istringstream rows(loco_);
    std::map<std::string, size_t> walkingRows;
    size_t heldByTheClimb = 0;
    for (std::string row; std::getline(rows, row);) {
        std::vector<std::string> cells;
        std::istringstream line(row);
        for (std::string cell; std::getline(line, cell, ',');) cells.push_back(cell);
        if (cells.size() < 8 || cells[0] == "clock" || !remoteOfEntity.contains(cells[2])) continue;
        EXPECT_EQ(cells[4], "VantorelCopyDrive");
        if (std::stod(cells[7]) < 0.5) continue;
        SCOPED_TRACE(row);
        int style = std::stoi(cells[5]), action = std::stoi(cells[6]);
        if (cells[2] == climber && style == 0 && action == 0) {
            ++heldByTheClimb;
            continue;
        }
        EXPECT_TRUE(style >= 2 && style <= 4);
        EXPECT_TRUE(action == 1 || action == 3);
        ++walkingRows[cells[2]];
    }
    for (const auto& [entity, netId] : remoteOfEntity) {
        EXPECT_GE(walkingRows[entity], 20u) << "remote " << netId << ": 5 s of walking, an unchanged block 4 times a second";
    }
    EXPECT_GT(heldByTheClimb, 0u);

    // The climb: its line and the exploration feature on that copy well after the one of its
    // engagement.
    EXPECT_TRUE(Has(out, "[traversal] entity " + climber + ": climb, clips ")) << out;
    double firstSeen = copies_[kClimber].front().first;
    bool explored = false;
    for (const json& frame : run.frames) {
        if (frame["wall"].get<double>() < firstSeen + 3) continue;
        for (const json& entity : frame["entities"]) {
            if (entity.value("netId", "") != kClimber || !entity.contains("features")) continue;
            for (const json& feature : entity["features"]) explored = explored || feature == "exploration";
        }
    }
    EXPECT_TRUE(explored) << "the climb plays through the exploration feature";

    // The double beside the player, in every frame after its engagement.
    std::vector<std::smatch> engaged = Matches(out, R"(\[double\] engaged, entity (\d+))");
    ASSERT_EQ(engaged.size(), 1u) << out;
    uint64_t doubleId = std::stoull(engaged[0][1]);
    size_t framesWithDouble = 0;
    double farthest = 0;
    for (const json& frame : run.frames) {
        const json* player = nullptr;
        const json* twin = nullptr;
        for (const json& entity : frame["entities"]) {
            if (entity["class"] == "PlayerPuppet") player = &entity;
            if (entity["id"].get<uint64_t>() == doubleId) twin = &entity;
        }
        if (!player || !twin) continue;
        ++framesWithDouble;
        farthest = std::max(farthest, std::hypot((*player)["x"].get<double>() - (*twin)["x"].get<double>(),
                                                 (*player)["y"].get<double>() - (*twin)["y"].get<double>()));
    }
    EXPECT_GE(framesWithDouble, 850u);
    EXPECT_LE(farthest, 1.0) << "metres from the player";
}

TEST_F(CopyDriveProcessTest, AGameBuildWithAnotherByteKeepsTheCopyDriveOffAndCopiesWalkByTheirAi) {
    Played run = Play("changed-byte", 300, {"--changed-build-byte", std::to_string(Engine::kSendBlockId)},
                      "locomotion_diag=1\n");
    const std::string& out = run.output;
    EXPECT_TRUE(Has(out, "[copydrive] send block: hash " + std::to_string(Engine::kSendBlockId) +
                             " does not match this game build, the direct scheme stays off"))
        << out;
    EXPECT_TRUE(Has(out, "[copydrive] engine functions NOT available"));
    EXPECT_FALSE(Has(out, "[locomotion] diagnostic hooks")) << "the diagnostics stand on the probe";
    EXPECT_FALSE(Has(out, ": engaged, entity "));
    std::map<std::string, json> copies = LastCopies(run);
    ASSERT_EQ(copies.size(), static_cast<size_t>(kRemotes));
    for (const auto& [netId, copy] : copies) {
        SCOPED_TRACE("remote " + netId);
        EXPECT_EQ(copy["controller"], "");
        EXPECT_EQ(copy["ai"], "running");
        std::string entity = std::to_string(copy["id"].get<uint64_t>());
        EXPECT_FALSE(Matches(out, R"(MoveRemotePuppet #\d+ at [\d.]+ s: entity )" + entity + R"(\|)").empty())
            << "the AI mover walks the copy";
        EXPECT_FALSE(Has(out, "[animlayer] " + netId + ": layer on"));
    }
    EXPECT_TRUE(loco_.empty() || loco_.find("VantorelCopyDrive") == std::string::npos);
    ExpectCopiesFollowTheirPaths(run);
}

}  // namespace
