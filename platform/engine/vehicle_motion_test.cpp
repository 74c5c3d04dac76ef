// The stand-in engine's cars over world steps: placements through the engine function's address,
// their own velocity and its coasting, and the switches the vehicle functions and script methods
// leave on the car.
#include "platform/engine/vehicle_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/engine/address_table.h"
#include "platform/engine/build_bytes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

// At strength 1 a frame of this length covers exactly half of the way, which keeps the expected
// numbers simple.
constexpr float kFrame = 1.0f / 60;

// Each test gets one car, already through a first step, in an otherwise unfilled world. The tests
// set its motion directly or call the engine functions by address id, then step the world and read
// the car.
class VehicleMotionTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        car_ = MakeHandle<VehicleObject>();
        car_->entityId = EntityID{4242};
        car_->SetWorldPosition({0, 0, 0, 1});
        AddWorldEntity(car_);
        StepWorld(kFrame);  // attached, and its motion starts here
    }
    void TearDown() override {
        // The fixture's own handle is let go before the world is cleared and the engine stopped,
        // so it does not outlive them.
        car_.Reset();
        ClearWorldEntities();
        StopEngine();
    }

    template <class Fn>
    Fn Resolved(uint32_t id) {
        uintptr_t address = ResolveAddress(id);
        EXPECT_NE(address, 0u);
        return reinterpret_cast<Fn>(address);
    }
    float Speed() const {
        const Vector4& v = car_->linearVelocity;
        return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    }

    Handle<VehicleObject> car_;
};

TEST_F(VehicleMotionTest, APlacementPullsTheCarItsShareOfTheWayAndTurnsItAlike) {
    struct Case {
        const char* name;
        float strength, dt, share;
    };
    // The shares are 30 * strength * dt: 30 * 0.5 / 60 = 0.25 for the second case, while 125 for
    // the third and 3 for the last are cut to 1.
    const Case cases[] = {
        {"gentle, one frame", 1, kFrame, 0.5f},
        {"half strength", 0.5f, kFrame, 0.25f},
        {"hard: all the way", 250, kFrame, 1},
        {"a long frame is capped at the target", 1, 0.1f, 1},
    };
    auto place = Resolved<VehiclePlacementFn>(kVehiclePlacementAddressId);
    // A quaternion holds the sine and cosine of half the angle, hence 0.5 for a turn of 1 rad.
    const float s = std::sin(0.5f), c = std::cos(0.5f);  // a turn of 1 rad about z
    for (const Case& k : cases) {
        car_->SetWorldPosition({0, 0, 0, 1});
        car_->SetWorldOrientation({0, 0, 0, 1});
        // This step takes in the reset above, so the displacement measured later is the
        // placement's alone.
        StepWorld(kFrame);
        WorldTransform to;
        to.position[0] = 10 * 131072;
        to.position[1] = -4 * 131072;
        to.orientation[2] = s;
        to.orientation[3] = c;
        place(car_.Get(), &to, k.strength);
        StepWorld(k.dt);
        Vector4 at = car_->WorldPosition();
        EXPECT_NEAR(at.X, 10 * k.share, 1e-3) << k.name;
        EXPECT_NEAR(at.Y, -4 * k.share, 1e-3) << k.name;
        // Undoes the half angle for a rotation about z; as the full turn is 1 rad, the expected
        // yaw equals the share.
        float yaw = 2 * std::atan2(car_->WorldOrientation().k, car_->WorldOrientation().r);
        // The turn follows the share (a normalised blend: close to, not exactly, the angle's share).
        EXPECT_NEAR(yaw, k.share, 0.03) << k.name;
        // For the first case 5 m in 1/60 s makes 300 m/s.
        EXPECT_NEAR(car_->linearVelocity.X, 10 * k.share / k.dt, 0.1) << k.name << ": the displacement over the frame";
        // The car has no velocity of its own here, so movement in this step could come only from a
        // placement that was not used up.
        StepWorld(kFrame);
        EXPECT_NEAR(car_->WorldPosition().X, at.X, 1e-4) << k.name << ": a placement acts once";
    }
}

TEST_F(VehicleMotionTest, ADrivenCarKeepsItsVelocityAndALeftOneCoastsToAStop) {
    car_->motion.velocity = {6, 0, 0, 0};
    car_->motion.driven = true;
    // Sixty steps of 0.1 m each add up to 6 m.
    for (int i = 0; i < 60; ++i) StepWorld(kFrame);
    EXPECT_NEAR(car_->WorldPosition().X, 6, 1e-3);
    EXPECT_NEAR(Speed(), 6, 1e-2);

    car_->motion.driven = false;
    for (int i = 0; i < 60; ++i) StepWorld(kFrame);
    EXPECT_NEAR(Speed(), 3, 0.06) << "3 m/s^2 slower after a second";
    // Braking from 6 m/s at 3 m/s^2 covers 6 - 1.5 = 4.5 m in the first second.
    EXPECT_NEAR(car_->WorldPosition().X, 6 + 4.5, 0.1);
    for (int i = 0; i < 90; ++i) StepWorld(kFrame);
    EXPECT_EQ(Speed(), 0) << "stopped, and does not roll back";
    // The whole stopping distance is 6 * 6 / (2 * 3) = 6 m, reached after two seconds; the 90
    // frames run half a second past that, to show that the car stays put.
    EXPECT_NEAR(car_->WorldPosition().X, 6 + 6, 0.1);
}

TEST_F(VehicleMotionTest, ACarMovedInTheFrameDoesNotAlsoMoveByItsVelocity) {
    car_->motion.velocity = {10, 0, 0, 0};
    car_->motion.driven = true;
    car_->SetWorldPosition({100, 0, 0, 1});  // a teleport
    StepWorld(kFrame);
    // Compared exactly, since even one frame of the car's velocity would add about 0.17 m.
    EXPECT_EQ(car_->WorldPosition().X, 100);
    // Nothing moved the car since the last step, so its velocity counts again.
    StepWorld(kFrame);
    EXPECT_NEAR(car_->WorldPosition().X, 100 + 10 * kFrame, 1e-3);
}

TEST_F(VehicleMotionTest, TheSwitchesAndScriptMethodsLeaveTheirEffectOnTheCar) {
    RecordVehicleEngineCalls(true);
    car_->motion.trafficSlot = true;
    bool slot = false;
    ScriptArgument answer = Arg(slot);
    ASSERT_TRUE(CallMethod(&ExecuteFunction, car_.Get(), "HasTrafficSlot", &answer, {}));
    EXPECT_TRUE(slot);
    Resolved<TrafficReleaseFn>(kTrafficReleaseAddressId)(car_.Get());
    Resolved<VehicleControlSwitchFn>(kVehicleControlSwitchAddressId)(car_.Get(), false);
    // A flag other than the body's must leave bodyOn as it was, yet still appears in the record,
    // as "flag 0".
    Resolved<VehiclePhysicsFlagFn>(kVehiclePhysicsFlagAddressId)(car_.Get(), 8, false);
    EXPECT_TRUE(car_->motion.bodyOn) << "another flag leaves the body alone";
    Resolved<VehiclePhysicsFlagFn>(kVehiclePhysicsFlagAddressId)(car_.Get(), kVehiclePhysicsBodyFlag, false);
    EXPECT_FALSE(car_->motion.trafficSlot);
    EXPECT_FALSE(car_->motion.ownControl);
    EXPECT_FALSE(car_->motion.bodyOn);
    EXPECT_EQ(VehicleEngineCalls().switches, (std::vector<std::string>{"release", "control 0", "flag 0", "body 0"}));

    // The switch is on by default, so passing false is what makes the effect visible.
    bool on = false;
    ScriptArgument off[] = {Arg(on)};
    ASSERT_TRUE(CallMethod(&ExecuteFunction, car_.Get(), "EnableTransformUpdates", nullptr, off));
    EXPECT_FALSE(car_->motion.transformUpdates);
    ASSERT_TRUE(CallMethod(&ExecuteFunction, car_.Get(), "PhysicsWakeUp", nullptr, {}));
    ASSERT_TRUE(CallMethod(&ExecuteFunction, car_.Get(), "PhysicsWakeUp", nullptr, {}));
    EXPECT_EQ(car_->motion.wakeUps, 2u);
    // The record belongs to the process and not to the fixture; switching it off also empties it
    // for the tests that follow.
    RecordVehicleEngineCalls(false);
}

TEST_F(VehicleMotionTest, SlotSixtyTwoOfTheMoveSystemSwitchesACarsSimpleMovementByItsId) {
    Class* type = TypeSystem::Get().GetClass("vehicleIMoveSystem");
    ASSERT_NE(type, nullptr);
    Handle<IGameSystem> system = CurrentGameInstance()->GetSystem(type);
    ASSERT_NE(system.Get(), nullptr);
    // The object's first word points to its table of virtual functions; the slot is read from
    // there, as a caller that knows only the slot's number would do.
    void* slot = (*reinterpret_cast<void* const* const*>(system.Get()))[kSimpleMovementSlot];
    std::optional<std::vector<uint8_t>> expected = ExpectedBuildBytes(kSimpleMovementBytesId);
    ASSERT_TRUE(expected.has_value());
    ASSERT_EQ(expected->size(), kSimpleMovementBytes);
    EXPECT_EQ(std::memcmp(slot, expected->data(), kSimpleMovementBytes), 0) << "this build's bytes are the slot's own";

    RecordVehicleEngineCalls(true);
    // Called as a plain function, the slot takes the object itself as its first argument.
    auto simple = reinterpret_cast<SimpleMovementFn>(slot);
    simple(system.Get(), car_->entityId, true);
    EXPECT_TRUE(car_->motion.simpleMovement);
    // No entity has this id, so the call must do nothing; the record checked below has no entry
    // for it either.
    simple(system.Get(), EntityID{4243}, false);
    EXPECT_TRUE(car_->motion.simpleMovement) << "another id leaves the car alone";
    simple(system.Get(), car_->entityId, false);
    EXPECT_FALSE(car_->motion.simpleMovement);
    EXPECT_EQ(VehicleEngineCalls().switches, (std::vector<std::string>{"simple 1", "simple 0"}));
    RecordVehicleEngineCalls(false);
}

TEST_F(VehicleMotionTest, TheWheelsTurnByTheirSpinEachStep) {
    WheelPhysics& wheels = *car_->wheelPhysics;
    wheels.SetActive(true);
    wheels.SetSpin(0, 3.14159265f);  // half a turn a second
    for (int i = 0; i < 30; ++i) StepWorld(kFrame);
    // Half a turn a second for 30 frames, or half a second, is a quarter turn: the spin is given
    // in radians, the angle read in degrees.
    EXPECT_NEAR(wheels.Angle(0), 90, 0.1);
    EXPECT_EQ(wheels.Angle(1), 0) << "a wheel without spin stays";
}

}  // namespace
