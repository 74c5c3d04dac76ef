// The owner's floor scan as the bundle runs it: every point of the floors held and probed after it
// had time to stream in, the interior rule, the player held in place and let go, the ways a scan
// ends, and server lines that start nothing.
#include <string>
#include <vector>

#include "platform/engine/engine_time.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/status_effects.h"
#include "platform/engine/tweak_db.h"
#include "tests/sharedworld/lifts_fixture.h"

namespace SharedWorld {
namespace {

constexpr int32_t kEscape = 27;

class FloorScan : public LiftScripts {
protected:
    Object Scan() { return CallStatic<Object>("Vantorel.World.VantorelFloorScan", "Get", Game()); }
    // The line reads first floor, last floor, floor height in metres and grid, where a grid of 1
    // gives 25 points a floor and 0 gives one, or it is STOP to end a running scan.
    void Start(const std::string& arguments) { CallMethodVoid(Scan(), "Start", Engine::String(arguments)); }
    bool Running() { return CallMethod<bool>(Scan(), "IsRunning"); }
    // Frames of a quarter second until the scan ends, at most `limit` seconds.
    void RunScan(double limit) {
        // The limit turns a scan that doesn't end into failed checks instead of a hang.
        for (double t = 0; Running() && t < limit; t += 0.25) RunFrames(1, 0.25);
    }
    bool Held() {
        // Both effects must be present, so the result turns false as soon as either one is gone.
        return Engine::HasStatusEffect(kPlayer, Engine::TweakDBIdOf("GameplayRestriction.NoMovement")) &&
               Engine::HasGodMode(kPlayer, Engine::GodMode::Invulnerable);
    }
    std::vector<std::string> PointLines() {
        std::vector<std::string> points;
        for (const std::string& line : Sent()) {
            // Whatever was sent besides the START and END lines counts as a point, so a test that
            // runs several scans clears the recording between them.
            if (!line.starts_with("SCAN|START|") && !line.starts_with("SCAN|END|")) points.push_back(line);
        }
        return points;
    }
};

TEST_F(FloorScan, AGridScanOfThreeFloorsProbesSeventyFivePointsOverAtLeast112AndAHalfSeconds) {
    player_->SetWorldPosition({100, 200, 0, 1});
    Start("1|3|4|1");
    double started = Engine::CurrentEngineTime().Seconds();
    EXPECT_EQ(Sent(), std::vector<std::string>{"SCAN|START|100.00,200.00,0.00|points=75"});
    EXPECT_TRUE(Held());
    // One second is less than the 1.5 s a point takes, so the scan is still at its first point
    // when the player is moved away, and a single frame must bring the player back.
    RunFrames(4, 0.25);
    player_->SetWorldPosition({100, 200, -30, 1});
    RunFrames(1, 0.25);
    Engine::Vector4 held = player_->WorldPosition();
    EXPECT_FLOAT_EQ(held.Z, 4) << "brought back to the first point: floor 1, 4 m up";
    // The grid reaches 15 m to either side of the start, so its first corner is 100 - 15 = 85 and
    // 200 - 15 = 185.
    EXPECT_FLOAT_EQ(held.X, 85);
    EXPECT_FLOAT_EQ(held.Y, 185);
    RunScan(200);
    double took = Engine::CurrentEngineTime().Seconds() - started;
    std::vector<std::string> points = PointLines();
    ASSERT_EQ(points.size(), 75u);
    EXPECT_EQ(points[0], "SCAN|1|-15.0,-15.0|floor=no|ceiling=no|walls=0[-,-,-,-,-,-,-,-]|empty|85.00,185.00,4.00");
    // Floors are scanned from the lowest up, so index 74 is the far corner of floor 3, at 3 * 4 =
    // 12 m.
    EXPECT_EQ(points[74], "SCAN|3|15.0,15.0|floor=no|ceiling=no|walls=0[-,-,-,-,-,-,-,-]|empty|115.00,215.00,12.00");
    // 75 points at 1.5 s make 112.5 s.
    EXPECT_GE(took, 112.5);
    EXPECT_EQ(Sent().back(), "SCAN|END|готово|interior=0");
    EXPECT_FALSE(Held());
    EXPECT_FLOAT_EQ(player_->WorldPosition().Z, 0) << "back at the start";
    EXPECT_EQ(Errors(), "");
}

TEST_F(FloorScan, APointIsAnInteriorWithFloorCeilingAndThreeWalls) {
    // The point of a one-point scan of floor 1 lies 4 m above the start; the rays start 1 m above it.
    const struct {
        bool floor;
        bool ceiling;
        int walls;
        const char* probe;
    } cases[] = {
        {true, true, 3, "floor=0.00|ceiling=2.00|walls=3[5.0,-,5.0,-,5.0,-,-,-]|INTERIOR"},
        {true, true, 2, "floor=0.00|ceiling=2.00|walls=2[5.0,-,5.0,-,-,-,-,-]|empty"},
        {false, true, 4, "floor=no|ceiling=2.00|walls=4[5.0,-,5.0,-,5.0,-,5.0,-]|empty"},
        {true, false, 4, "floor=0.00|ceiling=no|walls=4[5.0,-,5.0,-,5.0,-,5.0,-]|empty"},
    };
    // The centres lie 5.25 m out with a half size of 0.25, so the near faces are 5.0 m away, at
    // the height of the rays (4 + 1 = 5). In this order they fill slots 0, 2, 4 and 6 of the eight
    // directions, which are 45 degrees apart.
    const Engine::Vector4 walls[] = {{5.25f, 0, 5, 1}, {0, 5.25f, 5, 1}, {-5.25f, 0, 5, 1}, {0, -5.25f, 5, 1}};
    float x = 0;
    for (const auto& c : cases) {
        // Blocks of earlier cases stay in the world, so the cases are set 100 m apart to keep them
        // out of one another's probes.
        x += 100;
        // Centre 3 plus half size 1 puts the top at 4, level with the point, hence floor=0.00.
        if (c.floor) Block({x, 0, 4 - 1, 1}, {1, 1, 1, 0});
        if (c.ceiling) Block({x, 0, 8 + 1, 1}, {1, 1, 1, 0});
        for (int i = 0; i < c.walls; ++i) {
            Engine::Vector4 at = walls[i];
            Block({x + at.X, at.Y, at.Z, 1}, {0.25f, 0.25f, 0.25f, 0});
        }
        player_->SetWorldPosition({x, 0, 0, 1});
        Recording().Clear();
        Start("1|1|4|0");
        RunScan(5);
        std::string position = std::to_string(static_cast<int>(x)) + ".00,0.00,4.00";
        EXPECT_EQ(PointLines(), std::vector<std::string>{std::string("SCAN|1|0.0,0.0|") + c.probe + "|" + position});
        std::string interior = std::string(c.probe).ends_with("INTERIOR") ? "1" : "0";
        EXPECT_EQ(Sent().back(), "SCAN|END|готово|interior=" + interior);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(FloorScan, AScanEndsOnEscapeOnTheServersStopAndOnARestart) {
    const struct {
        const char* what;
        const char* line;  // none: Escape
        const char* reason;
    } cases[] = {
        {"Escape", nullptr, "отменён Esc"},
        {"the server", "STOP", "отменён сервером"},
        {"a restart", "2|2|3|0", "перезапуск"},
    };
    for (const auto& c : cases) {
        player_->SetWorldPosition({10, 0, 0, 1});
        Start("1|2|4|1");
        // After 0.75 s the first point is not done yet, so the scan ends with no interiors
        // counted.
        RunFrames(3, 0.25);
        Recording().Clear();
        if (c.line) {
            Start(c.line);
        } else {
            Engine::RaiseKeyInput(kEscape, true);
            Engine::RaiseKeyInput(kEscape, false);
        }
        // No frame runs in between: the END line must go out within the call itself. On a restart
        // it comes before the new scan's START.
        std::vector<std::string> sent = Sent();
        ASSERT_FALSE(sent.empty()) << c.what;
        EXPECT_EQ(sent[0], std::string("SCAN|END|") + c.reason + "|interior=0") << c.what;
        // The first grid point held the player at 10 - 15 = -5, so 10 means the player was put
        // back.
        EXPECT_FLOAT_EQ(player_->WorldPosition().X, 10) << c.what;
        // Ends the scan that the restart case began; after the other two cases nothing is running.
        Start("STOP");
    }
    Recording().Clear();
    Start("STOP");
    Engine::RaiseKeyInput(kEscape, false);
    EXPECT_TRUE(Sent().empty()) << "no scan to end";
    EXPECT_FALSE(Held());
    EXPECT_EQ(Errors(), "");
}

TEST_F(FloorScan, ALineThatIsNoScanStartsNothing) {
    // Covers missing, empty and non-numeric fields, a last floor below the first, and a word that
    // merely begins with STOP.
    for (const char* arguments : {"", "1", "1|3|4", "a|3|4|1", "1||4|1", "1|b|4|1", "3|1|4|1", "STOPP", "1.5x|2|4|1"}) {
        Recording().Clear();
        Start(arguments);
        EXPECT_TRUE(Sent().empty()) << arguments;
        EXPECT_FALSE(Running()) << arguments;
    }
    EXPECT_FALSE(Held());
    Start("1|1|high|0");
    EXPECT_EQ(Sent().size(), 1u);
    RunFrames(1, 0.25);
    EXPECT_FLOAT_EQ(player_->WorldPosition().Z, 4) << "the floor height falls back to 4 m";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SharedWorld
