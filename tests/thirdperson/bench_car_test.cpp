// The bench's commands for cars: a seat in the nearest server car, the vehicle camera asked
// through the player or the car, getting out, and a drop of the car or the player.
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/rotations.h"
#include "platform/engine/status_effects.h"
#include "platform/engine/vehicle_cameras.h"
#include "platform/engine/vehicle_seats.h"
#include "tests/thirdperson/bench_fixture.h"

namespace ThirdPerson {
namespace {

using Lines = std::vector<std::string>;

// Places two server cars on the Y axis, 150 at 15 and 151 at -25, so that the player's place on
// that axis decides which is nearest and how far off it is. The recording is cleared last, to keep
// the setup out of what the tests compare.
class BenchCars : public BenchScripts {
protected:
    void SetUp() override {
        BenchScripts::SetUp();
        car_ = ServerCar("150", {0, 15, 0, 1});
        ServerCar("151", {0, -25, 0, 1});
        Recording().Clear();
    }

    // The cast is unchecked, so car_ must hold a vehicle, as it does from SetUp on.
    Engine::VehicleObject& Car() { return *static_cast<Engine::VehicleObject*>(car_.Get()); }

    Engine::Handle<Engine::Entity> car_;
};

// From the origin car 150 is 15 m away and 151 is 25 m. From y -10 it is the other way round, and
// from y 40 even the nearer one, 150, is 25 m off and out of reach.
TEST_F(BenchCars, TheCarCommandSeatsThePlayerAtOnceInTheNearestServerCarWithin20Metres) {
    const struct {
        const char* line;
        Engine::Vector4 player;
        const char* seated;  // "" for none
        const char* logged;
    } cases[] = {
        {"car", {0, 0, 0, 1}, "150 seat_front_left", "car: seat_front_left of 150"},
        {"car|1", {0, 0, 0, 1}, "150 seat_front_right", "car: seat_front_right of 150"},
        {"car|2", {0, 0, 0, 1}, "150 seat_back_left", "car: seat_back_left of 150"},
        {"car|2", {0, -10, 0, 1}, "151 seat_back_left", "car: seat_back_left of 151"},
        {"car", {0, 40, 0, 1}, "", "car: no server car within 20 m"},
    };
    for (const auto& c : cases) {
        // Each case starts on foot; otherwise the seat of the case before could pass for the
        // result of this one.
        Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
        PlayerAt(c.player);
        Recording().Clear();
        Bench(c.line);
        EXPECT_EQ(SeatedIn(), c.seated) << c.line;
        EXPECT_EQ(BenchLogs(), (Lines{std::string("TEST|") + c.line, c.logged})) << c.line;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchCars, TheKeyJAsksTheServerForASeat) {
    const struct {
        Engine::Vector4 player;
        const char* sent;
    } cases[] = {{{0, 10, 0, 1}, "CMD|/wv_seat 150"}, {{0, 0, 0, 1}, "CMD|/wv_seat"}};
    // At y 10 car 150 is 5 m away and the command names it. At the origin it is 15 m away and the
    // command goes out without a number, although the car command would still reach that far.
    for (const auto& c : cases) {
        PlayerAt(c.player);
        Recording().Clear();
        Bench("key|j");
        EXPECT_EQ(FirstArguments("NetworkGameSystem.SendCharacterPacket"), std::vector<nlohmann::json>{c.sent}) << c.sent;
    }
    EXPECT_EQ(Errors(), "");
}

// The cases build on each other and cannot be reordered: the perspective logged at once is the one
// the case before ended with. The block stops cam|0, which goes through the player, but not
// cam|1|v, which goes through the car. A request for 9 ends at TPPFar, as 3 does.
TEST_F(BenchCars, ThePerspectiveIsAskedThroughThePlayerOrTheCarAndLoggedNowAndHalfASecondLater) {
    SeatPlayer(car_);
    const struct {
        const char* line;
        bool blocked;  // the player's effects block his own requests
        const char* now;
        const char* later;
    } cases[] = {
        {"cam|2", false, "cam: FPP", "cam: TPPMedium"},
        {"cam|3|v", false, "cam: TPPMedium", "cam: TPPFar"},
        {"cam|0", true, "cam: TPPFar", "cam: TPPFar"},
        {"cam|1|v", true, "cam: TPPFar", "cam: TPPClose"},
        {"cam|9", false, "cam: TPPClose", "cam: TPPFar"},
    };
    for (const auto& c : cases) {
        Engine::SetStatusEffectTag(Engine::LocalPlayer()->entityId, Engine::CName("VehicleFPP"), c.blocked);
        Recording().Clear();
        Bench(c.line);
        // Three frames make 0.375 s, and the fourth makes 0.5 s. An eighth of a second is exact in
        // binary, so the sum meets the half second without a rounding error.
        Frames(3, 0.125);
        EXPECT_EQ(BenchLogs(), (Lines{std::string("TEST|") + c.line, c.now})) << c.line << ": not yet";
        Frames(1, 0.125);
        EXPECT_EQ(BenchLogs(), (Lines{std::string("TEST|") + c.line, c.now, c.later})) << c.line;
        // One more second passes to show that the later line is not written again.
        Frames(10, 0.1);
        EXPECT_EQ(BenchLogs().size(), 3u) << c.line << ": once";
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchCars, ThePlayerLeavesTheSeatAndACarOrAPlayerOnFootDrops) {
    SeatPlayer(car_);
    Bench("exit|1");
    EXPECT_EQ(SeatedIn(), "");
    SeatPlayer(car_);
    Bench("exit|0");
    EXPECT_EQ(SeatedIn(), "");

    SeatPlayer(car_);
    // For a seated player it is the car that drops, from height 0 to -1.5, while its Y stays at
    // 15.
    Bench("drop|1.5");
    EXPECT_NEAR(Car().WorldPosition().Z, -1.5, 1e-4);
    EXPECT_NEAR(Car().WorldPosition().Y, 15, 1e-4);
    Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
    PlayerAt({1, 2, 3, 1});
    Recording().Clear();
    // On foot the player himself is moved, by a teleport from height 3 to 3 - 2 = 1 with X and Y
    // kept.
    Bench("drop|2");
    EXPECT_EQ(Reached(), Lines{"teleport 1.00 2.00 1.00 yaw 0.00"});
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ThirdPerson
