/*
 * Drives a placed world car through DriveRemote, leaves it and ticks the lease by hand to see when
 * it starts, sends and ends. The outcome is read from the system's driving state, the sent car
 * states and the log. Leases that run their course leave a line with the reason, while those cut
 * off by retaking the car, its removal or a lost login must leave none. Frame counts are chosen
 * around the 0.5 s grace and the 2 s lease at 60 frames per second.
 */
#include "plugin/sync/vehicles/world_vehicles.h"

#include <gtest/gtest.h>

#include "plugin/core/base/entity_transform.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/vehicles/remote_vehicles.h"
#include "plugin/sync/vehicles/test_fixture.h"

namespace Vantorel {
namespace {

constexpr uint64_t kCar = 2001;
// The fixture's entity id is the net id plus 5000, so this car is 7001 in the log.
constexpr Engine::EntityID kCarEntity{kCar + 5000};

class WorldVehicleTest : public Testing::VehicleTest {
protected:
    // The local player drives the world car and leaves it rolling at `speed` along x.
    Engine::Handle<Engine::VehicleObject> DriveAndLeave(float speed) {
        auto car = PlaceCar(kCar, {10, 0, 0, 1}, {speed, 0, 0, 0});
        DriveRemote(System(), kCarEntity, true);
        EXPECT_EQ(System().drivenWorldCar, kCarEntity);
        DriveRemote(System(), kCarEntity, false);
        EXPECT_EQ(System().drivenWorldCar.hash, 0u);
        EXPECT_FALSE(System().mountedVehicle);
        return car;
    }
    void Tick(float dt = 1.0f / 60) { TickWorldCarLease(System(), dt); }
    // Matches the start and the end of the line, since the seconds in between depend on the ticks
    // played.
    bool LeaseEndedWith(const std::string& reason) {
        for (const std::string& line : LogLines()) {
            if (line.starts_with("[vehv2] lease of 7001 ended after") && line.ends_with(": " + reason)) return true;
        }
        return false;
    }
};

TEST_F(WorldVehicleTest, DrivingTakesTheCarOutOfTheRemoteSync) {
    PlaceCar(kCar, {10, 0, 0, 1});
    // Fills three separate stores of the remote sync, so that a takeover which forgets one of them
    // is noticed.
    Sync().vehicles[kCarEntity].history.push_back({});
    Sync().remoteCars.smoothing[kCarEntity].placedOnce = true;
    System().vehicleMoves[kCarEntity] = {};
    DriveRemote(System(), kCarEntity, true);
    EXPECT_FALSE(Sync().vehicles.contains(kCarEntity));
    EXPECT_FALSE(Sync().remoteCars.smoothing.contains(kCarEntity));
    EXPECT_FALSE(System().vehicleMoves.contains(kCarEntity));
    EXPECT_EQ(System().drivenWorldCar, kCarEntity);
    EXPECT_EQ(GetEntityIdOf(System().mountedVehicle.Get()), kCarEntity);
    EXPECT_TRUE(Logged("Driving the world vehicle 7001 locally"));

    // No entity has this id. The lookup fails before the mounted car is replaced, so the first car
    // stays the driven one.
    DriveRemote(System(), Engine::EntityID{424242}, true);
    EXPECT_EQ(System().drivenWorldCar, kCarEntity) << "a missing entity changes nothing";
}

TEST_F(WorldVehicleTest, LeavingAnotherCarOnlyDropsItsRecords) {
    PlaceCar(kCar, {10, 0, 0, 1});
    auto other = PlaceCar(2002, {20, 0, 0, 1});
    DriveRemote(System(), kCarEntity, true);
    // Gives the other car a record that the leave call has to drop even though that car was not
    // being driven.
    Sync().vehicles[other->entityId].history.push_back({});
    DriveRemote(System(), other->entityId, false);
    EXPECT_FALSE(Sync().vehicles.contains(other->entityId));
    EXPECT_EQ(System().drivenWorldCar, kCarEntity);
    EXPECT_TRUE(System().mountedVehicle);
}

// 0.6 and 0.4 m/s lie on either side of the 0.5 m/s limit; the last case is fast enough and fails
// for want of vehicles=v2 alone.
TEST_F(WorldVehicleTest, ALeaseStartsOnlyForAMovingCarWithVehiclesV2AndALeaseTime) {
    struct Case {
        const char* options;
        float speed;
        bool lease;
    } cases[] = {
        {"vehicles=v2\n", 0.6f, true},
        {"vehicles=v2\n", 0.4f, false},
        {"vehicles=v2\nveh_lease=0\n", 0.6f, false},
        {"", 8.0f, false},
    };
    for (const Case& c : cases) {
        UseOptions(c.options);
        DriveAndLeave(c.speed);
        EXPECT_EQ(IsLeasedCar(System(), kCarEntity), c.lease) << c.options << c.speed;
        EXPECT_EQ(Sync().lease.active, c.lease);
        // The same car is placed again in the next round, so its lease and its entity have to go
        // first.
        ForgetLeasedCar(System(), kCarEntity);
        Engine::ClearWorldEntities();
    }
    EXPECT_TRUE(Logged("[vehv2] left 7001 at 0.6 m/s, simulating it for 2.0 s more"));
}

TEST_F(WorldVehicleTest, ALeaseSendsTheCarUnderItsOldEpochUntilItStops) {
    UseOptions("vehicles=v2\n");
    // Set before the car is left, because the lease copies the epoch at that moment.
    System().ownerEpochs[kCar] = 5;
    auto car = DriveAndLeave(0.6f);
    // Empties the list of sent states, so the count below covers the lease's ticks alone.
    SentCars();
    for (int frame = 0; frame < 30; ++frame) Tick();  // 0.5 s
    std::vector<Testing::SentCarState> sent = SentCars();
    // A send on every third frame makes 10 in 30 frames.
    EXPECT_GE(sent.size(), 10u);
    EXPECT_LE(sent.size(), 13u) << "at most one per 0.04 s";
    for (const auto& s : sent) {
        EXPECT_EQ(s.ownerEpoch, 5u);
        EXPECT_EQ(s.worldCarId, kCar);
        EXPECT_FLOAT_EQ(s.speed, 0.6f);
    }
    car->linearVelocity = {0.3f, 0, 0, 0};
    // The 31st tick is past the grace, which must be exceeded and not just reached. One more
    // leaves room for rounding and does nothing once the lease has ended.
    Tick();
    Tick();
    EXPECT_TRUE(LeaseEndedWith("stopped"));
    EXPECT_FALSE(IsLeasedCar(System(), kCarEntity));
}

TEST_F(WorldVehicleTest, ASlowCarEndsTheLeaseOnlyAfterHalfASecond) {
    UseOptions("vehicles=v2\n");
    auto car = DriveAndLeave(0.6f);
    car->linearVelocity = {0.1f, 0, 0, 0};
    // 29 ticks are about 0.483 s, still within the grace, so the slow car keeps its lease. At the
    // 30th the sum is so close to 0.5 that rounding decides, hence two more ticks.
    for (int frame = 0; frame < 29; ++frame) Tick();
    EXPECT_TRUE(IsLeasedCar(System(), kCarEntity));
    Tick();
    Tick();
    EXPECT_TRUE(LeaseEndedWith("stopped"));
}

TEST_F(WorldVehicleTest, ANewOwnerEpochEndsTheLeaseBeforeAnotherSend) {
    UseOptions("vehicles=v2\n");
    System().ownerEpochs[kCar] = 5;
    DriveAndLeave(8);
    for (int frame = 0; frame < 6; ++frame) Tick();
    SentCars();
    // The last field carries epoch 6 for the car, against the 5 the lease started with.
    System().HandleSyncText("WV|2001|0|0|0|player|0|6");
    // 0.1 s is more than the send period, so a state would go out here if the epoch were not
    // checked first.
    Tick(0.1f);
    EXPECT_TRUE(LeaseEndedWith("owner epoch changed"));
    EXPECT_TRUE(SentCars().empty());
}

TEST_F(WorldVehicleTest, TheLeaseRunsOutAfterItsTimeAndCarriesEpochZeroWhenNoneWasKnown) {
    UseOptions("vehicles=v2\n");
    DriveAndLeave(8);
    // 119 ticks come to about 1.98 s of the 2 s lease, and 8 m/s keeps the car from ending it by
    // stopping.
    for (int frame = 0; frame < 119; ++frame) Tick();
    EXPECT_TRUE(IsLeasedCar(System(), kCarEntity));
    std::vector<Testing::SentCarState> sent = SentCars();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().ownerEpoch, 0u);
    Tick();
    Tick();
    EXPECT_TRUE(LeaseEndedWith("time"));
}

TEST_F(WorldVehicleTest, TakingTheLeasedCarAgainEndsTheLeaseSilently) {
    UseOptions("vehicles=v2\n");
    DriveAndLeave(8);
    DriveRemote(System(), kCarEntity, true);
    EXPECT_FALSE(IsLeasedCar(System(), kCarEntity));
    EXPECT_EQ(System().drivenWorldCar, kCarEntity);
    for (const std::string& line : LogLines()) EXPECT_FALSE(line.starts_with("[vehv2] lease of")) << line;
}

TEST_F(WorldVehicleTest, TheLeaseEndsSilentlyWhenTheCarGoesOrTheLoginEnds) {
    UseOptions("vehicles=v2\n");
    DriveAndLeave(8);
    // Removing the remote entity has to reach the lease as well; no tick is played before the
    // check.
    System().ForgetRemoteEntity(kCarEntity);
    EXPECT_FALSE(IsLeasedCar(System(), kCarEntity));

    DriveAndLeave(8);
    // Here the car still exists, so the lost login alone makes the next tick drop the lease.
    System().FullyConnected = false;
    Tick();
    EXPECT_FALSE(IsLeasedCar(System(), kCarEntity));
    for (const std::string& line : LogLines()) EXPECT_FALSE(line.starts_with("[vehv2] lease of")) << line;
}

}  // namespace
}  // namespace Vantorel
