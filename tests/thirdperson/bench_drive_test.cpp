// The drive step: the target it picks among the copies, the car placed before it or pushed at
// it, and the trace of car and player.
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/rotations.h"
#include "platform/engine/world.h"
#include "tests/thirdperson/bench_fixture.h"

namespace ThirdPerson {
namespace {

using Lines = std::vector<std::string>;

// Follows the choice of target from outside, through the id that the trace lines name, so the
// tests of the target need the trace switched on.
class BenchDrive : public BenchScripts {
protected:
    static std::string Id(const Engine::Handle<Engine::Entity>& entity) { return std::to_string(entity->entityId.hash); }

    // The target the last trace line names; "" for none.
    std::string TracedTarget() {
        std::vector<std::string> lines = TraceLogs();
        // A missing trace gets a text of its own, so a test that expects no target does not pass
        // merely because nothing was written.
        if (lines.empty()) return "no trace";
        const std::string& line = lines.back();
        size_t at = line.find(" target ");
        if (at == std::string::npos) return "";
        // Skips the 8 characters of " target ", and the id then runs to the next space: " target
        // 42 0.00,5.00,0.10" gives "42".
        at += 8;
        return line.substr(at, line.find(' ', at) - at);
    }

    Engine::VehicleObject& CarOf(const Engine::Handle<Engine::Entity>& car) { return *static_cast<Engine::VehicleObject*>(car.Get()); }
};

// Frames of 0.25 s: each scans for the target and writes a trace line.
TEST_F(BenchDrive, TheTargetIsTheNearestCopyWithin90MetresAnd3MetresOfHeightNotJustReached) {
    // Each copy breaks one limit only: the first is level with the player but 91 m away, the
    // second is near but 3.5 m higher.
    SpawnCopy("2", {0, 91, 0, 1});
    SpawnCopy("3", {0, 5, 3.5f, 1});
    Bench("trace|1");
    Frames(1, 0.25);
    EXPECT_EQ(TracedTarget(), "") << "91 m away, 3.5 m higher";

    Engine::Handle<Engine::Entity> mid = SpawnCopy("1", {0, 60, 0, 1});
    Engine::Handle<Engine::Entity> far = SpawnCopy("4", {0, 85, 2.9f, 1});
    Frames(1, 0.25);
    EXPECT_EQ(TracedTarget(), Id(mid));

    // The player is now 60 - 58.5 = 1.5 m from the first target, which makes it reached, and the
    // copy at 85 is the next choice.
    PlayerAt({0, 58.5f, 0, 1});
    Frames(1, 0.25);
    EXPECT_EQ(TracedTarget(), Id(far)) << "1.5 m from the target: reached at once, the next one";
    // Here the reached copy is 10 m away and the other one 15 m, so distance alone would bring the
    // reached one back.
    PlayerAt({0, 70, 0, 1});
    Frames(1, 0.25);
    EXPECT_EQ(TracedTarget(), Id(far)) << "the target reached stays skipped though nearer";

    Engine::Handle<Engine::Entity> close = SpawnCopy("5", {0, 76, 2.9f, 1});
    PlayerAt({0, 82, 2.9f, 1});
    Frames(1, 0.25);
    EXPECT_EQ(TracedTarget(), Id(far)) << "the nearest, 3 m away";
    // The new copy is 2 m away and takes over from the one at 3 m. Once it is removed, that one
    // would again be nearer than the copy 6 m away, yet the latter is picked, because being left
    // at 3 m counted as reached.
    Engine::Handle<Engine::Entity> closer = SpawnCopy("6", {0, 80, 2.9f, 1});
    Frames(1, 0.25);
    EXPECT_EQ(TracedTarget(), Id(closer)) << "a nearer one";
    Engine::RemoveWorldEntity(closer->entityId);
    Frames(1, 0.25);
    EXPECT_EQ(TracedTarget(), Id(close)) << "the target left for a nearer one while 3 m away counts as reached";
    EXPECT_EQ(Errors(), "");
}

// With frames of 0.1 s a line falls on the first frame at least 0.25 s after the last one: after
// 0.10 the next is due at 0.35 and comes at 0.40.
TEST_F(BenchDrive, TheTraceWritesALineEveryQuarterSecondAndAtOnceOnAStepOrNearATarget) {
    Bench("trace|1");
    Frames(10, 0.1);
    EXPECT_EQ(TraceLogs(), (Lines{"[trace] t 0.10 foot 0.00,0.00,0.00", "[trace] t 0.40 foot 0.00,0.00,0.00",
                                  "[trace] t 0.70 foot 0.00,0.00,0.00", "[trace] t 1.00 foot 0.00,0.00,0.00"}));
    Recording().Clear();
    PlayerAt({0, 0, 0.05f, 1});
    Frames(1, 0.1);
    EXPECT_EQ(TraceLogs(), Lines{}) << "0.05 m is no step";
    // The player rises by 0.05 m once more, which makes 0.1 m since the last line. That line was
    // at 1.00, so at 1.20 the quarter second is not yet over and the step alone brings this one.
    PlayerAt({0, 0, 0.1f, 1});
    Frames(1, 0.1);
    EXPECT_EQ(TraceLogs(), Lines{"[trace] t 1.20 foot 0.00,0.00,0.10"});

    Engine::Handle<Engine::Entity> copy = SpawnCopy("7", {0, 5, 0.1f, 1});
    Frames(1, 0.25);
    Recording().Clear();
    // The frames are shorter than the quarter second, so three lines in a row can only come from
    // the near target. The clock stands at 1.20 + 0.25 + 0.30 = 1.75.
    Frames(3, 0.1);
    EXPECT_EQ(TraceLogs().size(), 3u) << "a target within 6 m: every frame";
    EXPECT_EQ(TraceLogs().back(), "[trace] t 1.75 foot 0.00,0.00,0.10 target " + Id(copy) + " 0.00,5.00,0.10 gap 5.00");

    Bench("trace|0");
    Recording().Clear();
    Frames(5, 0.1);
    EXPECT_EQ(TraceLogs(), Lines{});
    EXPECT_EQ(Errors(), "");
}

// The car is put the given distance short of the target on the line from the player, and 0.8 m
// above it: 50 - 10 = 40 in the first case. Without a number the distance is 14 m, so 30 - 14 =
// 16, at height 1 + 0.8 = 1.8. Yaw 0 faces along +Y, so a target along +X needs -90.
TEST_F(BenchDrive, AimPlacesTheSeatedCarBeforeTheTargetFacingIt) {
    const struct {
        const char* line;
        Engine::Vector4 target;
        Engine::Vector4 placed;
        float yaw;
    } cases[] = {
        {"aim|10", {0, 50, 0, 1}, {0, 40, 0.8f, 1}, 0},
        {"aim", {30, 0, 1, 1}, {16, 0, 1.8f, 1}, -90},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a car and a copy with numbers of their own and removes both at its end,
        // so that no earlier copy can be picked as the target.
        Engine::Handle<Engine::Entity> car = ServerCar(std::to_string(300 + n), {0, 0, 0, 1});
        Engine::Handle<Engine::Entity> copy = SpawnCopy(std::to_string(400 + n), c.target);
        ++n;
        SeatPlayer(car);
        Recording().Clear();
        Bench(c.line);
        Frames(1, 0.25);
        Engine::Vector4 at = car->WorldPosition();
        EXPECT_NEAR(at.X, c.placed.X, 1e-3) << c.line;
        EXPECT_NEAR(at.Y, c.placed.Y, 1e-3) << c.line;
        EXPECT_NEAR(at.Z, c.placed.Z, 1e-3) << c.line;
        EXPECT_NEAR(Engine::QuaternionToEulerAngles(car->WorldOrientation()).Yaw, c.yaw, 1e-2) << c.line;
        // The car is put back at the origin and has to stay there; if aim|10 still acted, it would
        // be at y 40 again.
        car->SetWorldPosition({0, 0, 0, 1});
        Frames(3, 0.05);
        EXPECT_NEAR(car->WorldPosition().Y, 0, 1e-3) << c.line << ": once";
        Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
        Engine::RemoveWorldEntity(car->entityId);
        Engine::RemoveWorldEntity(copy->entityId);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchDrive, HuntPushesTheSeatedCarAtTheTargetForItsSecondsWithItsMass) {
    Engine::Handle<Engine::Entity> car = ServerCar("150", {0, 0, 0, 1});
    Engine::Handle<Engine::Entity> copy = SpawnCopy("8", {30, 0, 0, 1});
    SeatPlayer(car);
    // The values are the speed to reach, the seconds to push and the share of the missing speed
    // given in one step. From rest that is (10 - 0) x 0.5 = 5 along X, where the target is.
    Bench("hunt|10|0.45|0.5");
    CallMethodVoid(BenchSystem(), "OnFrame", 0.1f);
    Engine::Vector4 v = CarOf(car).motion.velocity;
    EXPECT_NEAR(v.X, 5, 1e-3) << "(10 towards the target - 0) x 0.5: the impulse is that times the mass";
    EXPECT_NEAR(v.Y, 0, 1e-3);
    EXPECT_NEAR(v.Z, 0, 1e-3);

    // The copy is moved to 0.3 m from the car, and the speed is set to zero so that the push is 5
    // again. It now points along +Y, the way the car faces.
    copy->SetWorldPosition({0.3f, 0, 0, 1});
    CarOf(car).motion.velocity = {0, 0, 0, 0};
    CallMethodVoid(BenchSystem(), "OnFrame", 0.1f);
    v = CarOf(car).motion.velocity;
    EXPECT_NEAR(v.X, 0, 1e-3) << "within half a metre: along the car";
    EXPECT_NEAR(v.Y, 5, 1e-3);

    // Two steps and these four frames make 0.6 s, more than the 0.45 s of the hunt. The speed is
    // zeroed afterwards, so any further push would show.
    Frames(4, 0.1);
    CarOf(car).motion.velocity = {0, 0, 0, 0};
    CallMethodVoid(BenchSystem(), "OnFrame", 0.1f);
    v = CarOf(car).motion.velocity;
    EXPECT_EQ(v.X, 0) << "0.45 s is over";
    EXPECT_EQ(v.Y, 0);
    // No trace command was given in this test, so these lines come from the hunt itself.
    EXPECT_FALSE(TraceLogs().empty()) << "the hunt traces";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ThirdPerson
