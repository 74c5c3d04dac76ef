// The local player's teleport: at once on foot; from a car after an instant exit, once the seat
// is left or after 15 checks 0.1 s apart when it stays held.
#include <string>

#include "platform/engine/game_world.h"
#include "tests/sharedworld/world_rules_fixture.h"

namespace SharedWorld {
namespace {

constexpr double kTeleportFrame = 0.05;

class Teleport : public WorldRules {
protected:
    void Go(Engine::Vector4 target, float yaw) {
        CallStaticVoid("Vantorel.World.VantorelTeleport", "Go", Engine::ScriptGameInstance{Engine::CurrentGameInstance()}, target,
                       Engine::EulerAngles{0, 0, yaw});
    }

    // Frames until the teleport happened (its time in seconds), the seat held again before each
    // frame when asked; -1 when none within 3 s.
    double SecondsUntilTeleport(const Engine::Handle<Engine::Entity>& car, bool holdSeat) {
        uint64_t before = Engine::TeleportCount();
        for (int frame = 1; frame <= 60; ++frame) {
            if (holdSeat && !Seated()) SeatPlayer(car);
            RunFrames(1, kTeleportFrame);
            if (Engine::TeleportCount() > before) return frame * kTeleportFrame;
        }
        return -1;
    }
};

TEST_F(Teleport, OnFootThePlayerIsMovedAtOnce) {
    Go({30, 40, 5, 1}, 90);
    EXPECT_EQ(PlayerPosition(), (Engine::Vector4{30, 40, 5, 1}));
}

TEST_F(Teleport, FromACarThePlayerLeavesTheSeatFirstAndWaitsAtMostFifteenChecks) {
    const struct {
        const char* what;
        bool holdSeat;
        double earliest, latest;  // seconds
        bool logged;
    } cases[] = {
        {"the seat clears at once", false, 0.1, 0.15, false},
        {"the seat stays held", true, 1.5, 1.55, true},
    };
    for (const auto& c : cases) {
        auto car = Car({10, 0, 0, 1});
        RunFrames(1, kTeleportFrame);
        ASSERT_TRUE(SeatPlayer(car)) << c.what;
        size_t logsBefore = Logs().size();
        Go({100, 0, 0, 1}, 0);
        EXPECT_FALSE(Seated()) << c.what << ": the exit is instant";
        double seconds = SecondsUntilTeleport(car, c.holdSeat);
        EXPECT_GE(seconds, c.earliest - 1e-6) << c.what;
        EXPECT_LE(seconds, c.latest + 1e-6) << c.what;
        bool logged = Logs().size() > logsBefore && Logs().back().starts_with("[teleport] the seat is still held");
        EXPECT_EQ(logged, c.logged) << c.what;
    }
}

}  // namespace
}  // namespace SharedWorld
