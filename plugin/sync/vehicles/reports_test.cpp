/*
 * Checks the push and run-over reports by the exact command texts that are sent. Each test seats
 * the local player in a car at the origin, puts remote players or cars around it, calls the checks
 * directly and compares the texts. Tests that loop over cases reset the report state and clear the
 * world between them, because a cooldown or a leftover target would change the next result.
 * SentTexts is expected to give only what was sent since its last call, which the cooldown tests
 * depend on.
 */
#include "plugin/sync/vehicles/reports.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/vehicles/test_fixture.h"

namespace Vantorel {
namespace {

class VehicleReportTest : public Testing::VehicleTest {
protected:
    // The local player sits in a car at the origin, driving along x.
    Engine::Handle<Engine::VehicleObject> Sit(Engine::Vector4 velocity, bool worldCar) {
        auto car = PlaceCar(2001, {0, 0, 0, 1}, velocity);
        System().mountedVehicle = car;
        // Pushes need the driven world car to be set, while run-overs only need the mounted
        // vehicle.
        if (worldCar) System().drivenWorldCar = car->entityId;
        return car;
    }
    // A remote player standing at a place.
    void Stand(uint64_t netId, Engine::Vector4 at) {
        Place(netId, at);
        // Naming the key is enough to create the entry. The run-over check goes through the ids in
        // this map and takes the place from the entity.
        Sync().players[netId];
    }
    // A remote car whose newest snapshot is at a place with a velocity.
    void RemoteCar(uint64_t netId, Engine::Vector4 at, float vx = 0) {
        Place(netId, at, true);
        VehicleSnapshot s;
        s.x = at.X;
        s.y = at.Y;
        s.z = at.Z;
        s.vx = vx;
        // The id must match the one the fixture gives the placed entity, or no network id is found
        // and the push is dropped. The snapshot's time is left alone since the push check does not
        // read it.
        Sync().vehicles[Engine::EntityID{netId + 5000}].history.push_back(s);
    }
    // Exactly that text was sent, or nothing when it is null.
    void ExpectSent(const char* text, const std::string& name) {
        std::vector<std::string> sent = SentTexts();
        if (text) {
            EXPECT_EQ(sent, std::vector<std::string>{text}) << name;
        } else {
            EXPECT_TRUE(sent.empty()) << name;
        }
    }
    // The start of the remote-car update: the push cooldown runs down, then the push check.
    void UpdateRemotePushes(float dt = 1.0f / 60) {
        VehicleReportState& reports = Sync().reports;
        // PushWorldVehicles does not lower its own cooldown, so a test about waiting has to do it
        // here.
        reports.pushCooldown = std::max(reports.pushCooldown - dt, 0.0f);
        PushWorldVehicles(System(), dt);
    }
};

// The car is at the origin, so each offset is also the direction. At (2, 1) the closing speed is
// 16 / 2.24 = 7.2 m/s, at (1.5, 1.5) it is 8 × 0.707 = 5.7 and falls short of 6. The others miss
// on speed, on height over 2 m, on reach over 2.8 m, or because the distance grows.
TEST_F(VehicleReportTest, ARemotePlayerCloseAheadIsReportedAsRunOver) {
    struct Case {
        const char* name;
        float carSpeed;
        Engine::Vector4 player;
        const char* sent;  // null: nothing
    } cases[] = {
        {"ahead at 8 m/s", 8, {2, 0, 0, 1}, "CMD|/wv_runover 3000 8.0"},
        {"at 5.9 m/s", 5.9f, {2, 0, 0, 1}, nullptr},
        {"2.5 ahead and 2.1 higher", 8, {2.5f, 0, 2.1f, 1}, nullptr},
        {"3 m ahead", 8, {3, 0, 0, 1}, nullptr},
        {"ahead at an angle", 8, {2, 1, 0, 1}, "CMD|/wv_runover 3000 7.2"},
        {"closing under 6 m/s at an angle", 8, {1.5f, 1.5f, 0, 1}, nullptr},
        {"behind", 8, {-2, 0, 0, 1}, nullptr},
    };
    for (const Case& c : cases) {
        // Without this the cooldown of player 3000 from the first case would silence the later
        // ones.
        Sync().reports = {};
        Sit({c.carSpeed, 0, 0, 0}, false);
        Stand(3000, c.player);
        RunOverRemotePuppets(System(), 1.0f / 60);
        ExpectSent(c.sent, c.name);
        Engine::ClearWorldEntities();
        Sync().players.clear();
    }
}

TEST_F(VehicleReportTest, ARunOverIsReportedOncePerSecondAndNotForSeatedPlayers) {
    Sit({10, 0, 0, 0}, false);
    Stand(3000, {2, 0, 0, 1});
    Stand(3001, {2, 0.5f, 0, 1});
    // Player 3001 is 2.06 m away and approached at 9.7 m/s, so being seated is the only thing that
    // prevents a report.
    System().mountedPuppets[3001] = 1;
    RunOverRemotePuppets(System(), 0.1f);
    EXPECT_EQ(SentTexts(), std::vector<std::string>{"CMD|/wv_runover 3000 10.0"});
    EXPECT_TRUE(Logged("Ran over remote puppet 3000 at 10.0 m/s"));
    // Nine steps use up 0.9 s of the one second that the first report started.
    for (int i = 0; i < 9; ++i) RunOverRemotePuppets(System(), 0.1f);
    EXPECT_TRUE(SentTexts().empty()) << "within the second";
    // This step takes the cooldown below zero, and the same call reports again. The short one
    // after it must stay silent, so the total is exactly one.
    RunOverRemotePuppets(System(), 0.11f);
    RunOverRemotePuppets(System(), 0.01f);
    EXPECT_EQ(SentTexts().size(), 1u);
}

TEST_F(VehicleReportTest, APushCarriesAnImpulseCappedAtFifteen) {
    struct Case {
        float closing;
        const char* sent;
    } cases[] = {
        {10, "CMD|/wv_push 2000 6.00 0.00 0.00"},
        {30, "CMD|/wv_push 2000 15.00 0.00 0.00"},
        {8, "CMD|/wv_push 2000 4.80 0.00 0.00"},
        {1.4f, nullptr},
    };
    for (const Case& c : cases) {
        // Clears the push cooldown and also the remembered position, so each case uses the physics
        // velocity alone.
        Sync().reports = {};
        Sit({c.closing, 0, 0, 0}, true);
        RemoteCar(2000, {3, 0, 0, 1});
        PushWorldVehicles(System(), 1.0f / 60);
        ExpectSent(c.sent, std::to_string(c.closing));
        Engine::ClearWorldEntities();
        Sync().vehicles.clear();
    }
}

TEST_F(VehicleReportTest, TheVerticalImpulseIsAFifthOfTheDirectionsShare) {
    // Straight up at 10 m/s the strength is 6, and a fifth of it is 1.20.
    Sit({0, 0, 10, 0}, true);
    RemoteCar(2000, {0, 0, 2, 1});
    PushWorldVehicles(System(), 1.0f / 60);
    EXPECT_EQ(SentTexts(), std::vector<std::string>{"CMD|/wv_push 2000 0.00 0.00 1.20"});
}

TEST_F(VehicleReportTest, OnlyTheFirstCarInReachIsPushedAndTheNextWaitsALittle) {
    Sit({8, 0, 0, 0}, true);
    RemoteCar(2000, {3, 0, 0, 1});
    // This car is nearer than 2000 but comes later in key order, which shows that the nearest car
    // is not preferred.
    RemoteCar(2005, {2, 0, 0, 1});
    RemoteCar(1990, {0.005f, 0, 0, 1});  // first in key order but too close to tell a direction
    UpdateRemotePushes();
    EXPECT_EQ(SentTexts(), std::vector<std::string>{"CMD|/wv_push 2000 4.80 0.00 0.00"});
    for (int i = 0; i < 17; ++i) UpdateRemotePushes();  // 0.283 s
    EXPECT_TRUE(SentTexts().empty());
    // The 18th step ends the 0.3 s, give or take rounding, so two steps are made. Whichever of
    // them pushes, the new cooldown leaves room for just one.
    UpdateRemotePushes();
    UpdateRemotePushes();
    EXPECT_EQ(SentTexts().size(), 1u);
}

TEST_F(VehicleReportTest, TheFrameDisplacementWinsOverALaggingPhysicsVelocity) {
    auto car = Sit({0, 0, 0, 0}, true);
    RemoteCar(2000, {3, 0, 0, 1});
    // The first call has no earlier position to compare with and the physics velocity is 0, so it
    // only stores where the car is.
    PushWorldVehicles(System(), 0.1f);
    EXPECT_TRUE(SentTexts().empty());
    car->SetWorldPosition({0.5f, 0, 0, 1});  // 5 m/s over the frame, the physics says 0
    PushWorldVehicles(System(), 0.1f);
    // 5 m/s of closing speed times 0.6 gives 3.00.
    EXPECT_EQ(SentTexts(), std::vector<std::string>{"CMD|/wv_push 2000 3.00 0.00 0.00"});
}

TEST_F(VehicleReportTest, NothingIsReportedFromACarWhoseVelocityIsNoNumber) {
    auto car = Sit({10, 0, 0, 0}, true);
    // The position stays finite, so neither check stops at its position test. The closing speed is
    // not a number either, and each comparison with its threshold fails.
    car->linearVelocity = {NAN, 0, 0, 0};
    Stand(3000, {2, 0, 0, 1});
    RemoteCar(2000, {3, 0, 0, 1});
    PushWorldVehicles(System(), 1.0f / 60);
    RunOverRemotePuppets(System(), 1.0f / 60);
    EXPECT_TRUE(SentTexts().empty());
}

}  // namespace
}  // namespace Vantorel
