/*
 * Runs the per-frame update of remote cars against a fake world and checks what it does to them.
 * Drive writes a straight-line snapshot history straight into the sync state, Update moves the
 * steady clock on and runs one step, and the checks then read the recorded engine calls, the
 * smoothing records, the followers and the log. The older scheme is what runs unless a test sets
 * vehicles=v2. A history does not grow by itself, so tests that need a car in steady motion call
 * Drive before each Update.
 */
#include "plugin/sync/vehicles/remote_vehicles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/vehicles/test_fixture.h"
#include "plugin/sync/vehicles/world_vehicles.h"

namespace Vantorel {
namespace {

// The fixture gives a placed car the entity id of its network id plus 5000, so the car placed as
// 2000 shows up as entity 7000 in calls and log lines.
constexpr Engine::EntityID kCarEntity{2000 + 5000};

class RemoteVehicleTest : public Testing::VehicleTest {
protected:
    // The server clock runs with the local one.
    void SetUp() override {
        VehicleTest::SetUp();
        Sync().clock.offsetReady = true;
        Sync().clock.offsetMs = 0;
    }
    // A remote car whose history says it drives along x at `speed` from x0, snapshots 0.04 s apart up
    // to server time `until`.
    void Drive(float x0, float speed, double until) {
        RemoteVehicleState& state = Sync().vehicles[kCarEntity];
        state.history.clear();
        // Eleven snapshots cover the last 0.4 s. The small margin keeps the one at `until` when
        // the repeated additions round slightly above it.
        for (double t = until - 0.4; t <= until + 1e-9; t += 0.04) {
            VehicleSnapshot s;
            s.time = t;
            // Position follows from absolute server time, so x0 is where the car was at time 0.
            // Calling Drive again with the same x0 and speed therefore continues the same line
            // without a jump.
            s.x = x0 + speed * static_cast<float>(t);
            s.vx = speed;
            s.steer = 0.25f;
            s.rpm = 2500;
            state.history.push_back(s);
        }
    }
    double Now() { return ServerNow(Sync().clock); }
    void Update(float dt = 1.0f / 60) {
        // The clock moves before the step, so the sample time advances by the same dt that the
        // smoothing gets.
        Win::AdvanceSteadyClock(static_cast<int64_t>(dt * 1e9));
        UpdateRemoteVehicles(System(), dt);
    }
};

TEST_F(RemoteVehicleTest, TheOlderSchemePlacesTheCarAtItsSampleAndSteersIt) {
    auto car = PlaceCar(2000, {0, 0, 0, 1});
    Drive(0, 10, Now());
    Update();
    std::vector<std::string> teleports = Calls("TeleportVehicle");
    ASSERT_EQ(teleports.size(), 1u);
    // Snapshots at constant speed interpolate to a straight line, so the expected place is the
    // speed times the delayed server time.
    EXPECT_NEAR(car->WorldPosition().X, 10 * (Now() - Sync().vehicles[kCarEntity].renderDelay), 0.05);
    EXPECT_EQ(Calls("ApplyVehicleSteer"), std::vector<std::string>{"entity 7000|0.25"});
    EXPECT_EQ(Calls("PushPropsAhead"), std::vector<std::string>{"entity 7000|10,0,0,0|1.4"});
}

TEST_F(RemoteVehicleTest, ACarThatDoesNotMoveIsNotPlacedAgain) {
    PlaceCar(2000, {0, 0, 0, 1});
    // At speed 0 the sample stays at x = 5 even once playback runs past the newest snapshot, so
    // only the first frame has anything to place.
    Drive(5, 0, Now());
    for (int frame = 0; frame < 10; ++frame) Update();
    EXPECT_EQ(Calls("TeleportVehicle").size(), 1u);
    EXPECT_EQ(Calls("ApplyVehicleSteer").size(), 10u) << "a steer off centre goes every frame";
}

TEST_F(RemoteVehicleTest, TheOlderSchemeAbsorbsSmallJumpsAndResetsLargeOnes) {
    PlaceCar(2000, {0, 0, 0, 1});
    Drive(0, 10, Now());
    Update();
    Update();
    VehicleSmoothingRecord& rec = Sync().remoteCars.smoothing[kCarEntity];
    EXPECT_NEAR(rec.errorOffset.X, 0, 1e-3);
    Drive(-1, 10, Now());  // the history now says 1 m further back
    Update();
    float absorbed = rec.errorOffset.X;
    // The car was predicted about 1 m ahead of the new sample. That metre becomes the offset and
    // decays in the same frame: exp(-0.0167 / 0.12) = 0.87, so about 0.87 m is left, and about
    // 0.76 m a frame later.
    EXPECT_NEAR(absorbed, std::exp(-1.0f / 60 / 0.12f), 0.05) << "the car goes on from its prediction";
    Update();
    EXPECT_NEAR(rec.errorOffset.X, absorbed * std::exp(-1.0f / 60 / 0.12f), 0.01) << "and the offset fades";
    Drive(-10, 10, Now());  // 9 m
    Update();
    EXPECT_EQ(rec.errorOffset.X, 0) << "a large jump resets";
}

TEST_F(RemoteVehicleTest, TheDrivenAndTheLeasedCarAreHandedBackAndGoneCarsDropped) {
    PlaceCar(2000, {0, 0, 0, 1});
    Drive(0, 10, Now());
    System().drivenWorldCar = kCarEntity;
    Update();
    EXPECT_FALSE(Sync().vehicles.contains(kCarEntity));
    EXPECT_TRUE(Calls("TeleportVehicle").empty());

    // The driven car has to be cleared first, or the car would be dropped for that reason and the
    // missing entity would not be tested.
    System().drivenWorldCar = {};
    Drive(0, 10, Now());
    Engine::ClearWorldEntities();
    Update();
    EXPECT_FALSE(Sync().vehicles.contains(kCarEntity)) << "its entity is gone";
}

TEST_F(RemoteVehicleTest, ACarTheServerDestroysTakesItsRecordsWithItInTheSameFrame) {
    for (const char* options : {"", "vehicles=v2\n"}) {
        SCOPED_TRACE(options);
        UseOptions(options);
        PlaceCar(2000, {0, 0, 0, 1});
        // Three frames with a fresh history let the scheme in use build up its records, so that
        // their removal below means something.
        for (int frame = 0; frame < 3; ++frame) {
            Drive(0, 10, Now());
            Update();
        }
        ASSERT_TRUE(Sync().remoteCars.smoothing.contains(kCarEntity));
        ASSERT_EQ(Sync().followers.contains(kCarEntity), !std::string(options).empty()) << "the second scheme's follower";

        Deliver(Testing::Message(Wire::ClientBoundKind::DestroyEntity, std::vector<uint8_t>{0xD0, 0x07, 0, 0, 0, 0, 0, 0}));
        // A whole frame runs here instead of the vehicle step alone, so the destroy message and
        // the removal of all three records fall into the same frame.
        Frame(1.0f / 60);
        EXPECT_FALSE(Sync().vehicles.contains(kCarEntity));
        EXPECT_FALSE(Sync().remoteCars.smoothing.contains(kCarEntity));
        EXPECT_FALSE(Sync().followers.contains(kCarEntity));
    }
}

TEST_F(RemoteVehicleTest, AFollowedCarIsSteeredUntilItIsDrivenHere) {
    UseOptions("vehicles=v2\n");
    auto car = PlaceCar(2000, {0, 0, 0, 1});
    for (int frame = 0; frame < 3; ++frame) {
        Drive(0, 10, Now());
        Update();
    }
    // With v2 the steer is read from the car object itself, not from a recorded script call as in
    // the older scheme.
    EXPECT_EQ(car->steeringInput, 0.25f);
    EXPECT_EQ(RemoteWheelsEntries(), 1u);
    System().drivenWorldCar = kCarEntity;
    Update();
    EXPECT_EQ(car->steeringInput, 0) << "handed back with straight wheels";
    EXPECT_EQ(RemoteWheelsEntries(), 0u);
}

TEST_F(RemoteVehicleTest, ACarNotAttachedOnlyKeepsItsDelay) {
    auto car = PlaceCar(2000, {0, 0, 0, 1});
    car->attachState = 2;
    Drive(0, 10, Now());
    // Starting from 0 shows that the delay is still updated for this car: it either jumps to its
    // target or creeps towards it, and both give a value above 0.
    Sync().vehicles[kCarEntity].renderDelay = 0;
    Update();
    EXPECT_TRUE(Calls("TeleportVehicle").empty());
    EXPECT_GT(Sync().vehicles[kCarEntity].renderDelay, 0);
}

TEST_F(RemoteVehicleTest, ATimedMoveReachesItsTargetAfterATenthAndEnds) {
    auto car = PlaceCar(2000, {0, 0, 0, 1});
    VehicleTimedMove move;
    move.from = {0, 0, 0};
    move.to = {10, 0, 0};
    move.toOrientation = {0, 0, 1, 0};
    System().vehicleMoves[kCarEntity] = move;
    // Half of the tenth of a second gives x = 5. A half turn about the vertical axis is then a
    // quarter turn, whose k is sin 45° = 0.707.
    Update(0.05f);
    EXPECT_NEAR(car->WorldPosition().X, 5, 1e-3);
    EXPECT_NEAR(car->WorldOrientation().k, std::sqrt(0.5f), 1e-3) << "halfway turned, normalised";
    Update(0.05f);
    EXPECT_NEAR(car->WorldPosition().X, 10, 1e-3);
    EXPECT_FALSE(System().vehicleMoves.contains(kCarEntity));

    // No entity has this id, so the move must end on the first step although only 0.01 s of it has
    // passed.
    System().vehicleMoves[Engine::EntityID{99999}] = move;
    Update(0.01f);
    EXPECT_TRUE(System().vehicleMoves.empty()) << "the move of a vanished car ends at once";
}

TEST_F(RemoteVehicleTest, EachCarIsReportedEveryThreeSeconds) {
    PlaceCar(2000, {0, 0, 0, 1});
    auto count = [this] {
        int n = 0;
        // Only the start of the line is compared, so whatever follows the steer does not matter
        // here.
        for (const std::string& line : LogLines()) n += line.starts_with("Remote vehicle 7000: 10.0 m/s, steer 0.25");
        return n;
    };
    // 179 frames are 2.98 s, just short of the report, and two more reach 3.02 s. Stepping over
    // the 3 s mark keeps the rounding of the summed frame times from deciding the test.
    for (int frame = 0; frame < 179; ++frame) {
        Drive(0, 10, Now());
        Update();
    }
    EXPECT_EQ(count(), 0);
    for (int frame = 0; frame < 2; ++frame) {
        Drive(0, 10, Now());
        Update();
    }
    EXPECT_EQ(count(), 1);
}

}  // namespace
}  // namespace Vantorel
