// The game's API in the stand-in game: a game native without an engine body is warned of once,
// however often the scripts call it, and the teleportation facility moves the player in the
// world that --dump-world writes.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/support/game_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::GameFolder;

// Every tenth of a second the timer asks for the game's effect system and a ragdoll event (no
// engine body here for either); at 0.5 s it teleports the player to (12, -7, 3) facing -X; at
// 0.8 s it spawns a pose device there from its template alone, tagged "TestDevice", and at 1.0 s
// puts the player into the device's workspot and logs how many entities carry the tag.
const char* kScript = R"~(module Test.Platform

public class TestPlatformSystem extends ScriptableSystem {
  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    let tick = new TestPlatformTick();
    tick.game = this.GetGameInstance();
    GameInstance.GetDelaySystem(tick.game).DelayCallback(tick, 0.1, false);
  }
}

public class TestPlatformTick extends DelayCallback {
  let game: GameInstance;
  let ticks: Int32;
  let device: EntityID;

  public func Call() {
    this.ticks += 1;
    GameInstance.GetGameEffectSystem(this.game);
    VehicleGearCount(t"Vehicle.StandInCar");
    if this.ticks == 5 {
      let angles: EulerAngles;
      angles.Yaw = 90.0;
      GameInstance.GetTeleportationFacility(this.game).Teleport(GetPlayer(this.game), new Vector4(12.0, -7.0, 3.0, 1.0), angles);
    }
    if this.ticks == 8 {
      let spec = new DynamicEntitySpec();
      spec.templatePath = r"vantorelrp\\emotes\\dance.ent";
      spec.position = new Vector4(12.0, -7.0, 3.0, 1.0);
      spec.orientation = GetPlayer(this.game).GetWorldOrientation();
      ArrayPush(spec.tags, n"TestDevice");
      this.device = GameInstance.GetDynamicEntitySystem(this.game).CreateEntity(spec);
    }
    if this.ticks == 10 {
      let device = GameInstance.FindEntityByID(this.game, this.device) as GameObject;
      GameInstance.GetWorkspotSystem(this.game).PlayInDeviceSimple(device, GetPlayer(this.game), false, n"workspot_base", n"", n"", 0.3, WorkspotSlidingBehaviour.PlayAtResourcePosition);
      LogChannel(n"Test", "tagged " + IntToString(ArraySize(GameInstance.GetDynamicEntitySystem(this.game).GetTagged(n"TestDevice"))));
    }
    GameInstance.GetDelaySystem(this.game).DelayCallback(this, 0.1, false);
  }
}
)~";

// PlayerIn finds the player in a frame by this id, so it has to match the one the game writes.
constexpr uint64_t kPlayer = 1;  // the stand-in game's local player

// What one run of the game leaves behind: its exit code and output, and its two log files already
// parsed, one JSON value for each line.
struct GameRun {
    TestSupport::ChildResult result;
    std::vector<json> calls;   // --engine-calls
    std::vector<json> frames;  // --dump-world
};

// Lines keep the file's order, so an index into the frames is a frame number. A file that can't be
// opened gives an empty list, while a line that isn't valid JSON makes json::parse throw.
std::vector<json> ReadLines(const fs::path& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// 40 frames of 0.05 s with the script, the player entering at (1, 2, 0).
GameRun RunScript() {
    GameFolder game;
    fs::create_directories(game.Path() / "r6" / "scripts");
    // The stream is a temporary that closes at the end of this statement, so the script is fully
    // written before the game starts.
    std::ofstream(game.Path() / "r6" / "scripts" / "Platform.reds") << kScript;
    fs::path calls = game.Path() / "engine_calls.jsonl";
    fs::path world = game.Path() / "world.jsonl";
    GameRun run;
    // 40 frames of 0.05 s make 2 s, room for about twenty ticks of 0.1 s. The script's last
    // one-time step comes at tick 10, near 1.0 s, so about half the run is left for its effects to
    // show.
    run.result = game.Run({"--frames", "40", "--dt", "0.05", "--player-at", "1,2,0", "--engine-calls", calls.string(), "--dump-world",
                           world.string()},
                          {});
    // Both files lie in the game's folder, so they are read while `game` is still alive.
    run.calls = ReadLines(calls);
    run.frames = ReadLines(world);
    return run;
}

// The search goes on one character after each match's start, so overlapping matches count too:
// `aa` occurs twice in `aaa`.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The record names a function without its class, so GameInstance.GetGameEffectSystem is counted as
// GetGameEffectSystem, although the warning text gives the full name.
size_t CallsOf(const GameRun& run, const std::string& function) {
    size_t count = 0;
    for (const json& call : run.calls) count += call["function"] == function ? 1 : 0;
    return count;
}

// Answers a JSON null when the frame has no player, which is why a caller checks is_object()
// before it reads fields.
json PlayerIn(const json& frame) {
    for (const json& entity : frame["entities"]) {
        if (entity["id"] == kPlayer) return entity;
    }
    return nullptr;
}

TEST(GameApiInTheStandInGame, EachNativeWithoutAnEngineBodyIsWarnedOfOnceAndEveryCallIsKept) {
    GameRun run = RunScript();
    const std::string& output = run.result.output;
    ASSERT_EQ(run.result.exitCode, 0) << output;
    EXPECT_NE(output.find("[scripts] [info] loaded 1 files (0 left out)"), std::string::npos) << output;
    for (const char* native : {"GameInstance.GetGameEffectSystem", "VehicleGearCount"}) {
        std::string line = std::string("[scripts] [warning] ") + native + " has no engine body here: answered its default";
        EXPECT_EQ(Occurrences(output, line), 1u) << output;
    }
    // The total matters as much as the two lines above: exactly two warnings in all means that no
    // other native the script calls, such as the teleport or the workspot, lacks a body.
    EXPECT_EQ(Occurrences(output, "has no engine body here"), 2u) << "the engine answers the rest: " << output;
    EXPECT_GE(CallsOf(run, "GetGameEffectSystem"), 15u) << "a call every tenth of a second";
    // The script calls both natives in the same tick, so the counts must be equal; a native that
    // has been warned of is still recorded at each call.
    EXPECT_EQ(CallsOf(run, "GetGameEffectSystem"), CallsOf(run, "VehicleGearCount"));
}

TEST(GameApiInTheStandInGame, TheTeleportationFacilityMovesThePlayerInTheWorld) {
    GameRun run = RunScript();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    ASSERT_EQ(run.frames.size(), 40u) << run.result.output;
    // The first frame comes well before the teleport at tick 5, so it still shows the place given
    // by --player-at. The last one shows where the player stayed.
    json before = PlayerIn(run.frames.front());
    json after = PlayerIn(run.frames.back());
    ASSERT_TRUE(before.is_object() && after.is_object()) << run.frames.back().dump();
    EXPECT_FLOAT_EQ(before["x"].get<float>(), 1);
    EXPECT_FLOAT_EQ(before["y"].get<float>(), 2);
    EXPECT_FLOAT_EQ(after["x"].get<float>(), 12);
    EXPECT_FLOAT_EQ(after["y"].get<float>(), -7);
    EXPECT_FLOAT_EQ(after["z"].get<float>(), 3);
    EXPECT_NEAR(after["yaw"].get<float>(), 90, 1e-3);
    ASSERT_TRUE(after.contains("camera")) << after.dump();
    // Only the presence of three numbers is checked; where the camera stands is left open.
    for (const char* axis : {"x", "y", "z"}) EXPECT_TRUE(after["camera"][axis].is_number()) << after.dump();
    // Becomes the index of the first frame with the player at x = 12. If there is none it ends at
    // 40, which the upper bound rejects.
    size_t moved = 0;
    while (moved < run.frames.size() && PlayerIn(run.frames[moved])["x"].get<float>() != 12) ++moved;
    // Five ticks of 0.1 s at 0.05 s a frame come to about frame 10; the bounds leave two frames on
    // either side.
    EXPECT_GE(moved, 8u) << "not before the fifth tick, at 0.5 s";
    EXPECT_LE(moved, 12u);
}

TEST(GameApiInTheStandInGame, ADeviceSpawnedFromItsTemplateKeepsItsTagsAndHoldsThePlayerInItsWorkspot) {
    GameRun run = RunScript();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    EXPECT_NE(run.result.output.find("[scripts] [info] [Test] tagged 1"), std::string::npos) << run.result.output;
    ASSERT_FALSE(run.frames.empty());
    json device = nullptr;
    for (const json& entity : run.frames.back()["entities"]) {
        // An entity without a template, such as the player, gives the empty default here instead
        // of throwing. The doubled backslashes are single ones in this literal, but in the raw
        // string above the script itself receives both and unescapes them.
        if (entity.value("template", "") == "vantorelrp\\emotes\\dance.ent") device = entity;
    }
    ASSERT_TRUE(device.is_object()) << run.frames.back().dump();
    EXPECT_EQ(device["tags"], json::array({"TestDevice"}));
    EXPECT_FLOAT_EQ(device["x"].get<float>(), 12);
    json player = PlayerIn(run.frames.back());
    EXPECT_EQ(player["tags"], json::array());
    // The workspot field holds the id of the device the player is in, which ties the two entities
    // together.
    EXPECT_EQ(player["workspot"], device["id"]);
    EXPECT_FALSE(player.contains("template"));
    // The device took its orientation from the player at tick 8, after the teleport had turned the
    // player to 90, so both face the same way.
    EXPECT_NEAR(player["yaw"].get<float>(), 90, 1e-3) << "facing the way the device faces";
    // The player enters the workspot at tick 10, so the first frame must not have the field yet.
    EXPECT_FALSE(PlayerIn(run.frames.front()).contains("workspot"));
}

}  // namespace
