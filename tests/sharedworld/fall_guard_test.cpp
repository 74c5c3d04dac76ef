// The fall guard: a player who stood on the ground and then drops more than 15 m under that spot,
// with no ground beneath, is brought back there about 1.5 s later, told so; a car is brought
// back with its driver once per 15 s, else the driver alone.
#include <cmath>
#include <optional>
#include <string>

#include "platform/engine/box_world.h"
#include "platform/engine/game_world.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/notifications.h"
#include "platform/engine/world.h"
#include "tests/sharedworld/world_rules_fixture.h"

namespace SharedWorld {
namespace {

constexpr float kGuardFrame = 0.05f;
const char* const kNotice = "Вы провалились под карту. Возвращаем на последнее место на земле";

class FallGuard : public WorldRules {
protected:
    void Tick(double seconds) {
        for (int i = 0; i < std::lround(seconds / kGuardFrame); ++i) {
            CallNetVoid("OnFrameTick", kGuardFrame);
            RunFrames(1, kGuardFrame);
        }
    }

    // Seconds from now until a teleport (within 4 s), if any.
    std::optional<double> SecondsUntilTeleport() {
        uint64_t before = Engine::TeleportCount();
        for (int frame = 1; frame <= 80; ++frame) {
            Tick(kGuardFrame);
            if (Engine::TeleportCount() > before) return frame * kGuardFrame;
        }
        return std::nullopt;
    }

    // The fall guard's own lines; other systems log beside it (the character screen waits).
    std::string LastFallLog() {
        std::string last;
        for (const std::string& line : Logs()) {
            if (line.starts_with("[fall] ")) last = line;
        }
        return last;
    }

    static float Distance(Engine::Vector4 a, Engine::Vector4 b) { return std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }

    static void Ground(float top) {
        Engine::AddWorldBox(Engine::CName("Static"), {.centre = {0, 0, top - 0.5f, 1}, .halfExtents = {5000, 5000, 0.5f, 0}});
    }
};

TEST_F(FallGuard, APlayerUnderTheGroundIsBroughtBackToTheLastGoodSpot) {
    const struct {
        const char* what;
        float guard;
        Engine::Vector4 drop;
        std::optional<float> groundBelow;
        bool rescued;
        bool noclip = false;
    } cases[] = {
        {"20 m under the ground", 1, {3, 0, -20, 1}, std::nullopt, true},
        {"10 m under the ground", 1, {3, 0, -10, 1}, std::nullopt, false},
        {"a jump of 50 m", 1, {50, 0, -20, 1}, std::nullopt, false},
        {"ground 100 m further down", 1, {3, 0, -20, 1}, -120.0f, false},
        {"below -150 m, ground or not", 1, {3, 0, -200, 1}, -300.0f, true},
        {"the guard switched off", 0, {3, 0, -20, 1}, std::nullopt, false},
        {"an admin in noclip flight", 1, {3, 0, -20, 1}, std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        SetKnob("fall_guard", c.guard);
        Program("TestNoclip", ScriptVM::Answer::Value(c.noclip));
        Engine::ClearWorldBoxes();
        Ground(0);
        if (c.groundBelow) Ground(*c.groundBelow);
        MovePlayer({0, 0, 0, 1});
        Tick(2.0);
        MovePlayer(c.drop);
        std::optional<double> seconds = SecondsUntilTeleport();
        EXPECT_EQ(seconds.has_value(), c.rescued) << c.what;
        if (!seconds) continue;
        EXPECT_GE(*seconds, 1.5 - 1e-6) << c.what;
        EXPECT_LE(*seconds, 1.8) << c.what;
        EXPECT_LT(Distance(PlayerPosition(), {0, 0, 0.6f, 1}), 0.01f) << c.what;
        EXPECT_EQ(Engine::OnscreenMessage(), (Engine::SimpleScreenMessage{true, 5.0f, kNotice})) << c.what;
    }
}

TEST_F(FallGuard, TheRescueIsLoggedWithBothSpots) {
    Tick(2.0);
    MovePlayer({3, 4, -20, 1});
    ASSERT_TRUE(SecondsUntilTeleport());
    EXPECT_EQ(LastFallLog(), "[fall] under the world at (3.0, 4.0, -20.0), back to (0.0, 0.0, 0.6)");
}

TEST_F(FallGuard, ACarComesBackWithItsDriverOncePerFifteenSeconds) {
    auto car = Car({0, 0, 0, 1});
    RunFrames(1, kGuardFrame);
    ASSERT_TRUE(SeatPlayer(car));
    Tick(2.0);
    const Engine::Vector4 spot = PlayerPosition();

    const struct {
        const char* what;
        double wait;  // seconds on the ground before the fall
        bool carBack;
    } falls[] = {
        {"the first fall", 0, true},
        {"a fall 5 s later", 5, false},
        {"a fall more than 15 s after the car came back", 16, true},
    };
    // Through the facility, as the game's own moves of a car reach its seats.
    Object facility = CallStatic<Object>("GameInstance", "GetTeleportationFacility", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
    auto moveCar = [&](Engine::Vector4 to) {
        CallMethodVoid(facility, "Teleport", Object(car.Get()), to, Engine::EulerAngles{0, 0, 0});
        Engine::StepWorld(kGuardFrame);
    };
    for (const auto& fall : falls) {
        if (!Seated()) {
            moveCar({0, 0, 0, 1});
            SeatPlayer(car);
        }
        Tick(fall.wait);
        moveCar({3, 0, -20, 1});
        Tick(2.2);
        EXPECT_EQ(Seated(), fall.carBack) << fall.what;
        Engine::Vector4 back = (fall.carBack ? car : player_)->WorldPosition();
        EXPECT_LT(std::hypot(back.X - spot.X, back.Y - spot.Y), 6.0f) << fall.what;
        EXPECT_GT(back.Z, spot.Z - 1) << fall.what;
        EXPECT_NE(LastFallLog().find(" (in a vehicle)"), std::string::npos) << fall.what;
    }
}

}  // namespace
}  // namespace SharedWorld
