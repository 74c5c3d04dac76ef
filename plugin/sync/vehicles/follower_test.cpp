/*
 * Drives VehicleSyncV2 one frame at a time against a test car and checks how it chooses to move
 * the car and what it does to its look. The fixture's Step advances the clock, stamps the newest
 * snapshot with it, reads the car's pose back and hands everything to the follower. Results are
 * read from the follower record's counters, the recorded engine placements, the script calls and
 * the log lines. The first frame of a new record places the car, so tests spend one Step on that
 * before the frame they judge. Two tests need no car in motion: they check the gear choice and the
 * wheel angle as plain functions.
 */
#include "plugin/sync/vehicles/follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plugin/core/base/entity_transform.h"
#include "plugin/sync/common/engine_layout.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/vehicles/test_fixture.h"

namespace Vantorel {
namespace {

// The expected log lines and script call strings spell this id out, so a change here must be made
// there too.
constexpr Engine::EntityID kCarEntity{7000};
constexpr float kPi = std::numbers::pi_v<float>;

// A quaternion holds half the angle, hence 360 and not 180: 90 degrees gives half = 0.785 rad and
// {0, 0, 0.707, 0.707}, a turn about z.
Engine::Quaternion Yaw(float degrees) {
    float half = degrees * kPi / 360;
    return {0, 0, std::sin(half), std::cos(half)};
}

class VehicleFollowerTest : public Testing::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        UseOptions("vehicles=v2\n");
        car_ = PlaceCar(2000, {0, 0, 0, 1});
        Engine::Handle<Engine::IScriptable> handle(car_.Get());
        handle_ = handle;
        VehicleSnapshot newest;
        // The history needs at least one snapshot before the first Step, which writes to its last
        // element.
        state_.history.push_back(newest);
        state_.renderDelay = 0;
    }
    // One frame toward a target, the car driving forward (along y when it faces yaw 0).
    void Step(Engine::Vector4 target, Engine::Quaternion orientation, float speed, float dt = 1.0f / 60,
              bool report = false) {
        // Clock and newest snapshot move together, so the sample's controls count as fresh in each
        // Step. Tests of old controls have to call VehicleSyncV2 themselves.
        now_ += dt;
        state_.history.back().time = now_;
        // Overwrites the sample's brake on each frame: a test sets brake_, as a value put into
        // sample_.brake would be lost here.
        sample_.brake = brake_;
        VehicleSyncV2(System(), kCarEntity, handle_, Current(), state_, target, orientation, {0, speed, 0, 0}, sample_,
                      now_, dt, report);
    }
    VehicleSyncRecord& Record() { return Sync().followers[kCarEntity]; }
    // The car's place, read as the follower is handed it each frame.
    EntityPose Current() {
        EntityAttachment attachment;
        EntityPose pose;
        EXPECT_TRUE(ReadEntityAttachment(car_.Get(), attachment) && ReadTransformPose(attachment.transform, pose));
        return pose;
    }

    Engine::Handle<Engine::VehicleObject> car_;
    Engine::Handle<Engine::IScriptable> handle_;
    RemoteVehicleState state_;
    VehicleSnapshot sample_;
    float brake_ = 0;
    double now_ = 100;
};

// The first placing is about 7.8 m off and goes through the teleport, yet it neither counts as a
// snap nor writes the hard set line.
TEST_F(VehicleFollowerTest, ANewCarIsSetUpAndHardSetWithoutALine) {
    Step({5, 6, 0, 1}, Yaw(0), 0);
    EXPECT_EQ(Count("[vehv2] 7000: gears 6, rpm max 7000, tire radius 0.36 m, top gear speed 52.0"), 1);
    EXPECT_EQ(Calls("TeleportVehicle").size(), 1u);
    EXPECT_EQ(car_->WorldPosition().X, 5);
    EXPECT_TRUE(Record().placed);
    EXPECT_EQ(Count("[vehv2] 7000: hard set"), 0);
    EXPECT_EQ(Record().snap, 0u);
}

// The expected pull strength rises in a straight line from 1 at 0.35 m to 16 at 8.5 m: 3 m gives 1
// + 15 * 2.65 / 8.15 = 5.88 and 8 m gives 15.08. Beyond that, or on a sharp turn, no placement is
// made.
TEST_F(VehicleFollowerTest, TheErrorAndTheTurnChooseFollowPullOrHardSet) {
    struct Case {
        const char* name;
        float error, turn, speed;
        const char* outcome;  // follow, pull, snap, rest
        float strength;
    } cases[] = {
        {"0.3 m", 0.3f, 0, 10, "follow", 1},
        {"3 m at 10 m/s", 3, 0, 10, "pull", 1 + 15 * (2.65f / 8.15f)},
        {"8 m at 10 m/s", 8, 0, 10, "pull", 1 + 15 * (7.65f / 8.15f)},
        {"9 m at 10 m/s", 9, 0, 10, "snap", 0},
        {"a turn of 80 degrees", 0.1f, 80, 10, "snap", 0},
        {"a standing car 0.4 m off", 0.4f, 5, 0, "rest", 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh record: the next Step spends the first placing at the
        // origin, and clearing the placements leaves only those of the second Step.
        Sync().followers.clear();
        car_->SetWorldPosition({0, 0, 0, 1});
        car_->SetWorldOrientation(Yaw(0));
        Step({0, 0, 0, 1}, Yaw(0), c.speed);
        EngineCalls().placements.clear();
        // 0.6 s outlasts the hold begun by the first placing; with a normal frame time the snap
        // cases would count as waits.
        Step({c.error, 0, 0, 1}, Yaw(c.turn), c.speed, 0.6f);
        const VehicleSyncRecord& r = Record();
        std::string outcome = r.follow ? "follow" : r.pull ? "pull" : r.snap ? "snap" : r.rest ? "rest" : "none";
        EXPECT_EQ(outcome, c.outcome) << c.name;
        if (c.strength > 0) {
            ASSERT_EQ(EngineCalls().placements.size(), 1u) << c.name;
            EXPECT_NEAR(EngineCalls().placements[0].strength, c.strength, 1e-4) << c.name;
        } else {
            EXPECT_TRUE(EngineCalls().placements.empty()) << c.name;
        }
    }
    EXPECT_EQ(Count("[vehv2] 7000: hard set, error 9.00 m (up 0.00), turn 0 deg, 10.0 m/s, floor yes 0.00 under the target"),
              1);
}

// The follower reads the car's place from its transform: it must be the place the scripts give.
TEST_F(VehicleFollowerTest, TheCarsPoseReadFromItsTransformIsTheOneTheScriptsGive) {
    // The axis (0.6, -0.48, 0.64) has length 1, so the quaternion is a unit one that turns about
    // all three axes by 0.6 rad.
    float half = 0.3f;
    Engine::Quaternion tilted{std::sin(half) * 0.6f, std::sin(half) * -0.48f, std::sin(half) * 0.64f, std::cos(half)};
    // The places include the ends of 32-bit fixed point with 2^17 units per metre: 3.0e-6 m is
    // less than half a unit, and 16383.99 m lies just under the 16384 m where it overflows.
    struct Case {
        Engine::Vector4 at;
        Engine::Quaternion orientation;
    } cases[] = {
        {{0, 0, 0, 1}, Yaw(0)},
        {{1234.5678f, -2500.25f, 37.125f, 1}, Yaw(37)},
        {{-7000.3f, 8000.9f, -12.0f, 1}, tilted},
        {{3.0e-6f, -0.5f, 16383.99f, 1}, Yaw(-170)},
    };
    for (const Case& c : cases) {
        car_->SetWorldPosition(c.at);
        car_->SetWorldOrientation(c.orientation);
        EntityPose pose = Current();
        // The two ways of reading must agree exactly; the place that was set is only matched to a
        // millimetre.
        EXPECT_EQ(pose.position, *ScriptWorldPosition(car_.Get())) << c.at.X;
        EXPECT_EQ(pose.orientation, *ScriptWorldOrientation(car_.Get())) << c.at.X;
        EXPECT_NEAR(pose.position.Y, c.at.Y, 1e-3) << c.at.X;
    }
    EntityPose pose;
    EXPECT_FALSE(ReadTransformPose(nullptr, pose));
}

// The attachment state and the transform come from one read of the fields between them.
TEST_F(VehicleFollowerTest, TheAttachmentReadGivesTheStateAndTheTransform) {
    EntityAttachment attachment;
    for (uint8_t state : {uint8_t{0}, uint8_t{2}, Engine::Entity::kAttached}) {
        car_->attachState = state;
        ASSERT_TRUE(ReadEntityAttachment(car_.Get(), attachment));
        EXPECT_EQ(attachment.state, state);
        EXPECT_EQ(attachment.transform, car_->transform);
    }
    // A successful read does not promise a transform: the taken-apart entity still reads, with a
    // null transform, and only a null entity fails.
    Engine::Handle<Engine::VehicleObject> bare = Engine::MakeHandle<Engine::VehicleObject>();
    bare->Uninitialize();
    ASSERT_TRUE(ReadEntityAttachment(bare.Get(), attachment));
    EXPECT_EQ(attachment.transform, nullptr) << "a taken-apart entity has no transform";
    EXPECT_FALSE(ReadEntityAttachment(nullptr, attachment));
}

// The first Step places the car and starts the hold, so the 20 m error one frame later is counted
// as a wait.
TEST_F(VehicleFollowerTest, ASecondHardSetWithinTheHoldWaits) {
    Step({0, 0, 0, 1}, Yaw(0), 10);
    Step({20, 0, 0, 1}, Yaw(0), 10);
    EXPECT_EQ(Record().wait, 1u);
    EXPECT_EQ(Calls("TeleportVehicle").size(), 1u);
    // With the waiting frame this makes 31 frames, about 0.52 s: enough for one more hard set, not
    // for two.
    for (int frame = 0; frame < 30; ++frame) Step({20, 0, 0, 1}, Yaw(0), 10);
    EXPECT_EQ(Calls("TeleportVehicle").size(), 2u) << "after veh_snap_hold";
}

// With a floor, 0.5 m would be a pull. Without one the car is teleported on the very next frame,
// so the hold does not delay this path.
TEST_F(VehicleFollowerTest, WithoutAFloorUnderTheTargetTheCarIsTeleported) {
    GameHost::CutCarFloor(true);
    Step({0, 0, 0, 1}, Yaw(0), 10);
    Step({0.5f, 0, 0, 1}, Yaw(0), 10);
    EXPECT_EQ(Record().kinematic, 1u);
    EXPECT_TRUE(EngineCalls().placements.empty());
    EXPECT_EQ(Calls("TeleportVehicle").size(), 2u);
}

// Epochs are kept by net id, so the test first ties 2000 to the car. The first Step learns epoch
// 5; the next one sees 6 and cuts four snapshots to one. An error of 0.2 m alone would be a plain
// follow, so the hard set comes from the jump.
TEST_F(VehicleFollowerTest, ANewOwnerEpochDropsTheHistoryAndHardSets) {
    System().registry.entityByNetId[2000] = kCarEntity;
    System().ownerEpochs[2000] = 5;
    Step({0, 0, 0, 1}, Yaw(0), 10);
    for (int i = 0; i < 3; ++i) state_.history.push_front(state_.history.front());
    System().ownerEpochs[2000] = 6;
    Step({0.2f, 0, 0, 1}, Yaw(0), 10, 0.6f);
    EXPECT_EQ(Count("[vehv2] 7000: owner epoch 5 -> 6, history dropped"), 1);
    EXPECT_EQ(state_.history.size(), 1u);
    EXPECT_EQ(state_.jumps, 1u);
    EXPECT_EQ(Record().snap, 1u) << "the jump hard sets the car";
}

// The previous gear decides inside a band: 10 m/s gives second from neutral, but first is held at
// 10 and left only by 10.2. Reverse is entered at -0.6 and still held at -0.3, and 100 m/s stops
// at the record's default of six gears.
TEST_F(VehicleFollowerTest, TheGearFollowsTheForwardSpeedWithinItsBand) {
    struct Case {
        int32_t previous;
        float forward;
        int32_t gear;
    } cases[] = {
        {-1, -0.3f, -1}, {-1, -0.05f, 0}, {0, 0.29f, 0},  {0, -0.6f, -1},
        {0, 10, 2},      {1, 10, 1},      {1, 10.2f, 2}, {3, 100, 6},
    };
    for (const Case& c : cases) {
        VehicleSyncRecord record;
        record.gear = c.previous;
        EXPECT_EQ(GearFor(record, c.forward), c.gear) << c.previous << " at " << c.forward;
    }
}

// The angle grows by forward / radius * dt and is wrapped: 1 / 0.5 gives 2 rad, and backwards it
// becomes 2 pi - 2, about 4.28. A radius of 0.05 counts as 0.15, so 6.67 rad wraps to 0.38.
TEST(WheelAngleTest, TheAngleTurnsWithTheForwardSpeedAndStaysInOneTurn) {
    EXPECT_NEAR(AdvanceWheelAngle(0, 1, 0.5f, 1), 2, 1e-5);
    EXPECT_NEAR(AdvanceWheelAngle(0, -1, 0.5f, 1), 2 * kPi - 2, 1e-5);
    EXPECT_NEAR(AdvanceWheelAngle(0, 1, 0.05f, 1), 1 / 0.15f - 2 * kPi, 1e-4) << "the radius is at least 0.15 m";
    EXPECT_EQ(AdvanceWheelAngle(0, NAN, 0.5f, 1), 0);
}

TEST_F(VehicleFollowerTest, TheWheelsSpinWithTheForwardSpeedAndSteerWithFreshControls) {
    sample_.steer = 0.4f;
    Step({0, 0, 0, 1}, Yaw(0), 7);
    EXPECT_NEAR(car_->wheelPhysics->Spin(0), 7 / 0.35f, 1e-3) << "the engine's own tire radius";
    EXPECT_EQ(car_->steeringInput, 0.4f);
    now_ += 0.5;  // the newest snapshot is old: its steer no longer holds
    // Together with the half second added to the clock the snapshot is now 1 s old. Step would
    // stamp it as fresh again, so the follower is called directly.
    state_.history.back().time -= 0.5;
    VehicleSyncV2(System(), kCarEntity, handle_, Current(), state_, {0, 0, 0, 1}, Yaw(0), {0, 7, 0, 0}, sample_, now_,
                  0.01f, false);
    EXPECT_EQ(car_->steeringInput, 0);
}

TEST_F(VehicleFollowerTest, LightsEngineAndBoardFollowTheSample) {
    sample_.rpm = 3000;
    brake_ = 1;
    Step({0, 0, 0, 1}, Yaw(0), 10);
    EXPECT_EQ(Calls("ApplyVehicleLights"), std::vector<std::string>{"entity 7000|1|0"});
    EXPECT_EQ(Calls("ApplyVehicleEngine"), std::vector<std::string>{"entity 7000|1"});
    EXPECT_EQ(car_->rpm, 3000);
    EXPECT_EQ(Calls("ApplyVehicleBoard"), std::vector<std::string>{"entity 7000|10|3000|2|7000"});
    Step({0, 0, 0, 1}, Yaw(0), 10);
    EXPECT_EQ(Calls("ApplyVehicleLights").size(), 1u) << "lights only on a change";
    EXPECT_EQ(Calls("ApplyVehicleBoard").size(), 1u) << "the board only on a change";
    now_ += 0.5;  // the newest snapshot is old: its brake no longer holds
    state_.history.back().time -= 0.5;
    // The sample still says brake 1, so the lights going off below can only come from the
    // snapshot's age.
    sample_.brake = brake_;
    VehicleSyncV2(System(), kCarEntity, handle_, Current(), state_, {0, 0, 0, 1}, Yaw(0), {0, 10, 0, 0}, sample_, now_,
                  0.01f, false);
    EXPECT_EQ(Calls("ApplyVehicleLights").back(), "entity 7000|0|0");
    // The three frames passed only about 0.04 s as dt, although the clock itself moved on by more
    // than half a second.
    EXPECT_EQ(Calls("ApplyVehicleEngine").size(), 1u) << "once per half second";
}

// Twelve Steps give 11 frames in the report: the first placing is left out, and the reporting
// frame is counted before the sums go back to zero.
TEST_F(VehicleFollowerTest, TheReportSumsThePeriodAndStartsOver) {
    Step({0, 0, 0, 1}, Yaw(0), 10);
    for (int frame = 0; frame < 10; ++frame) Step({2, 0, 0, 1}, Yaw(0), 10);
    Step({2, 0, 0, 1}, Yaw(0), 10, 1.0f / 60, true);
    bool found = false;
    for (const std::string& line : LogLines()) {
        if (!line.starts_with("[vehv2] 7000: 10.0 m/s (body")) continue;
        found = true;
        EXPECT_NE(line.find("over 11 frames, follow 0 pull 11 snap 0"), std::string::npos) << line;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(Record().frames, 0u);
}

}  // namespace
}  // namespace Vantorel
