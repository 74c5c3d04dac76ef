// The moves the bench carries the player through: a walk along his facing, a run in a circle
// with its speeds and its turn, and an own climb or vault for the double, each advanced by at
// most 0.05 s a frame.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/thirdperson/bench_fixture.h"

namespace ThirdPerson {
namespace {

using Lines = std::vector<std::string>;

class BenchMoves : public BenchScripts {
protected:
    // The first argument of each OwnTraversal call in call order: the line that starts a
    // traversal, and "0" when it is over.
    std::vector<std::string> Traversals() {
        std::vector<std::string> lines;
        for (const nlohmann::json& line : FirstArguments("NetworkGameSystem.OwnTraversal")) lines.push_back(line.get<std::string>());
        return lines;
    }
};

TEST_F(BenchMoves, AWalkCarriesThePlayerAlongHisFacing) {
    // The arguments are the speed forward, the speed to the right and the seconds. Yaw 90 faces
    // -X, so one metre a second for two seconds ends at X -2. "walk|2" names no time and still
    // covers 4 m, so the default is two seconds. A time of "nan" reads as zero and the player
    // stays where he is.
    const struct {
        const char* line;
        float yaw;
        Engine::Vector4 to;
    } cases[] = {
        {"walk|1|0|2", 0, {0, 2, 0, 1}},
        {"walk|1|0|2", 90, {-2, 0, 0, 1}},
        {"walk|0|1|1", 0, {1, 0, 0, 1}},
        {"walk|2", -90, {4, 0, 0, 1}},
        {"walk|1|0|nan", 0, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        PlayerAt({0, 0, 0, 1}, c.yaw);
        Bench(c.line);
        // Each 0.1 s frame counts as 0.05 s for the move, so 100 frames give it 5 s, more than the
        // longest walk here needs.
        Frames(100, 0.1);
        Engine::Vector4 at = PlayerPosition();
        EXPECT_NEAR(at.X, c.to.X, 1e-3) << c.line << " yaw " << c.yaw;
        EXPECT_NEAR(at.Y, c.to.Y, 1e-3) << c.line << " yaw " << c.yaw;
        EXPECT_NEAR(PlayerYaw(), c.yaw, 1e-3) << c.line << " keeps the heading";
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchMoves, AFrameCarriesAMoveNoFurtherThanFiveHundredthsOfASecond) {
    Bench("walk|1|0|2");
    Frames(1, 0.5);
    EXPECT_NEAR(PlayerPosition().Y, 0.05, 1e-4) << "half a second's frame walks 0.05 s";
    // The cap is an upper bound and not a fixed step: 0.05 m from the long frame and 0.02 m from
    // this one make 0.07 m.
    Frames(1, 0.02);
    EXPECT_NEAR(PlayerPosition().Y, 0.07, 1e-4) << "a short frame walks its own time";
    EXPECT_EQ(Errors(), "");
}

// Each frame's step of the run: its speed and the heading after it.
struct RunStep {
    double speed;
    double yaw;
};

TEST_F(BenchMoves, ARunSpeedsUpInThreeStagesWaversAndTurnsThirtyFiveDegreesASecond) {
    // Plays the line from the origin at yaw 0 and measures every frame by itself. Dividing by 0.05
    // gives the true speed because the frame is exactly as long as the cap; with a longer frame
    // the move would advance less than the divisor says.
    auto run = [&](const char* line, int frames) {
        PlayerAt({0, 0, 0, 1}, 0);
        Bench(line);
        std::vector<RunStep> steps;
        for (int i = 0; i < frames; ++i) {
            Engine::Vector4 before = PlayerPosition();
            Frames(1, 0.05);
            Engine::Vector4 after = PlayerPosition();
            steps.push_back({std::hypot(after.X - before.X, after.Y - before.Y) / 0.05, PlayerYaw()});
        }
        return steps;
    };
    // The waver comes from the machine's random source. The seed makes the measured speeds
    // repeatable and lets the second run below be compared with this one.
    machine_->Seed(11);
    // 210 frames are 10.5 s, half a second past the default length, so the standstill after the
    // run is measured too.
    std::vector<RunStep> steps = run("run", 210);
    const struct {
        int first, last;  // frames, counted from 0
        double speed;
    } stages[] = {{0, 58, 1.8}, {61, 138, 4.6}, {141, 198, 6.6}};  // a frame apart from each change
    for (const auto& stage : stages) {
        double lowest = 100, highest = 0;
        for (int i = stage.first; i <= stage.last; ++i) {
            lowest = std::min(lowest, steps[i].speed);
            highest = std::max(highest, steps[i].speed);
        }
        // The speed may stray by 0.5 to either side, so the first stage lies between 1.3 and 2.3;
        // the extra 1e-3 absorbs rounding in the positions.
        EXPECT_GE(lowest, stage.speed - 0.5 - 1e-3) << "from frame " << stage.first;
        EXPECT_LT(highest, stage.speed + 0.5 + 1e-3) << "from frame " << stage.first;
        EXPECT_GT(highest - lowest, 0.3) << "the speed wavers from frame " << stage.first;
    }
    // Index 19 is the state after 20 frames, which is one second.
    EXPECT_NEAR(steps[19].yaw, 35.0, 1e-2) << "one second in";
    // 35 degrees a second for ten seconds make 350, which reads back from the quaternion as -10.
    EXPECT_NEAR(steps[199].yaw, 350.0 - 360.0, 1e-2) << "ten seconds in";
    EXPECT_EQ(steps[205].speed, 0.0) << "ten seconds is the default";

    // The first run has drawn from the random source, so it must be seeded again for the same
    // speeds to come back.
    machine_->Seed(11);
    std::vector<RunStep> again = run("run", 60);
    for (int i = 0; i < 60; ++i) EXPECT_DOUBLE_EQ(again[i].speed, steps[i].speed) << "the game's random source, seeded alike";

    // With two seconds at speed 3 asked, the stages give way to one speed that still wavers by
    // 0.5. The 40 frames are exactly those two seconds, so no standstill falls into the range
    // check.
    for (const RunStep& step : run("run|2|3", 40)) {
        EXPECT_GE(step.speed, 2.5 - 1e-3);
        EXPECT_LT(step.speed, 3.5 + 1e-3);
    }
    EXPECT_EQ(run("run|2|3", 50)[45].speed, 0.0) << "two seconds asked";
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchMoves, ATraversalHandsItsLineToTheDoubleCarriesThePlayerAndEndsWithZero) {
    // The arguments begin with the kind, the distance forward, the height and the seconds. The
    // line handed on carries the kind, then the start and the end to two decimals: from Y -2, a
    // distance of 2 ends at 0.00.
    const struct {
        const char* line;
        const char* handed;
        Engine::Vector4 to;
        // One second asked is 20 frames. With no time given the move takes 24 frames, or 1.2 s,
        // and the 0.1 s asked in the last case is stretched to 4 frames, or 0.2 s.
        int framesToEnd;  // of 0.05 s
    } cases[] = {
        {"trv|4|2|0.5|1|1", "4|1.23|-2.00|0.00|1.23|0.00|0.50|1.00|1.00|1", {1.234f, 0, 0.5f, 1}, 20},
        {"trv|3|1|1.5", "3|1.23|-2.00|0.00|1.23|-1.00|1.50|1.50|0.50|0", {1.234f, -1, 1.5f, 1}, 24},
        {"trv|4|3|1.25|0.1", "4|1.23|-2.00|0.00|1.23|1.00|1.25|1.25|1.50|0", {1.234f, 1, 1.25f, 1}, 4},
    };
    for (const auto& c : cases) {
        PlayerAt({1.234f, -2, 0, 1}, 0);
        Recording().Clear();
        Bench(c.line);
        EXPECT_EQ(Traversals(), Lines{c.handed}) << c.line;
        Frames(c.framesToEnd / 2, 0.05);
        Engine::Vector4 half = PlayerPosition();
        // Place and height both grow evenly with time: from Y -2 to 0 the middle is -1, and a
        // height of 0.5 has reached 0.25.
        EXPECT_NEAR(half.Y, (-2 + c.to.Y) / 2, 1e-3) << c.line << ": half way at half time";
        EXPECT_NEAR(half.Z, c.to.Z / 2, 1e-3) << c.line;
        // Stops one frame short of the end, 10 + 9 = 19 of 20 in the first case, so the closing
        // "0" is pinned to the last frame and cannot come early unnoticed.
        Frames(c.framesToEnd - c.framesToEnd / 2 - 1, 0.05);
        EXPECT_EQ(Traversals(), Lines{c.handed}) << c.line << ": not yet over";
        Frames(1, 0.05);
        EXPECT_EQ(Traversals(), (Lines{c.handed, "0"})) << c.line;
        EXPECT_NEAR(PlayerPosition().Y, c.to.Y, 1e-3) << c.line;
        EXPECT_NEAR(PlayerPosition().Z, c.to.Z, 1e-3) << c.line;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchMoves, AHopPutsThePlayerUpAndStartsTheMoveLaterInTheAir) {
    PlayerAt({0, 0, 0, 1}, 0);
    // The sixth argument is the delay of the hop. The player is lifted as the line arrives, but
    // the double is told nothing until the delay has run out.
    Bench("trv|3|2|1|0.5|0|0.28");
    EXPECT_NEAR(PlayerPosition().Z, 1.0, 1e-4) << "one metre up at once";
    Frames(5, 0.05);
    EXPECT_EQ(Traversals(), Lines{}) << "0.25 s of 0.28";
    EXPECT_NEAR(PlayerPosition().Z, 1.0, 1e-4);
    // The sixth frame brings the time to 0.30 s, past the 0.28 asked. The start is taken from
    // where the player is then, so the line begins at height 1.00 and ends at 1 + 1 = 2.00.
    Frames(1, 0.05);
    EXPECT_EQ(Traversals(), Lines{"3|0.00|0.00|1.00|0.00|2.00|2.00|1.00|0.50|0"}) << "from the air";
    // The half second asked, counted from the start in the air and not from the arrival of the
    // line.
    Frames(10, 0.05);
    EXPECT_EQ(Traversals(), (Lines{"3|0.00|0.00|1.00|0.00|2.00|2.00|1.00|0.50|0", "0"}));
    EXPECT_NEAR(PlayerPosition().Z, 2.0, 1e-4);
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ThirdPerson
