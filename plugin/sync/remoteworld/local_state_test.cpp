/*
 * Tests both sides of the local player's state: the query that answers the script host, and the
 * sampler that sends to the server. The query tests set the motion state by hand and compare the
 * outputs. The sampler tests move the player or a car, call SampleLocalState frame by frame and
 * decode the bytes the fake sockets collected. Taking the sent messages also clears them, so tests
 * call Sent() to discard earlier traffic before the step they check.
 */
#include "plugin/sync/remoteworld/local_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "platform/engine/game_world.h"
#include "plugin/core/session/session_test_fixture.h"
#include "plugin/sync/common/sync_state.h"
#include "plugin/sync/remoteworld/fixture.h"

namespace Vantorel {
namespace {

// The defaults differ from the answers the tests expect, so an output that was never written shows
// up.
struct Transform {
    bool answered = false;
    double x = -1, y = -1, z = -1, yaw = -1, speed = -1;
    uint8_t moving = 9, inVehicle = 9;
    uint64_t entityId = 9;
};

// Built on SessionTest and not on RemoteWorldTest, whose SetUp already logs in and spawns a
// player; here each test chooses when either happens.
class LocalPlayerTransformTest : public Testing::SessionTest {
protected:
    Transform Ask() {
        Transform t;
        t.answered = GetLocalPlayerTransform(System(), t.x, t.y, t.z, t.yaw, t.speed, t.moving, t.inVehicle, t.entityId);
        return t;
    }
};

TEST_F(LocalPlayerTransformTest, RefusesBeforeTheLoginAndWithoutAPlayer) {
    // The player exists before the login, so the first refusal can only come from the missing
    // login.
    Engine::SpawnLocalPlayer({41}, {1, 2, 3, 1});
    Transform beforeLogin = Ask();
    EXPECT_FALSE(beforeLogin.answered);
    EXPECT_EQ(beforeLogin.x, -1) << "nothing is written on a refusal";

    ConnectAndLogIn();
    ASSERT_TRUE(System().FullyConnected);
    EXPECT_TRUE(Ask().answered);
    Engine::RemoveLocalPlayer();
    EXPECT_FALSE(Ask().answered) << "no local player";
}

TEST_F(LocalPlayerTransformTest, RefusesOffTheGameThread) {
    ConnectAndLogIn();
    Engine::SpawnLocalPlayer({41}, {1, 2, 3, 1});
    Transform elsewhere;
    // Login and player are both in place, which leaves the thread as the only reason to refuse.
    // The join comes before the result is read, so the two threads never touch it at once.
    std::thread([&] { elsewhere = Ask(); }).join();
    EXPECT_FALSE(elsewhere.answered);
}

TEST_F(LocalPlayerTransformTest, OnFootGivesThePlaceTheHeadingAndTheMotion) {
    ConnectAndLogIn();
    Engine::SpawnLocalPlayer({41}, {-12.5f, 300.25f, 7, 1}, 135);
    // No sampling runs in this test; the query should hand back exactly what the state holds.
    LocalMotionState& motion = SyncOf(System()).local.motion;
    motion.moving = true;
    motion.smoothedSpeed = 3.5f;

    Transform t = Ask();
    ASSERT_TRUE(t.answered);
    // These coordinates are exact in a float, so they survive the widening to double and can be
    // compared for equality. The yaw goes through a quaternion and needs a tolerance.
    EXPECT_EQ(t.x, -12.5);
    EXPECT_EQ(t.y, 300.25);
    EXPECT_EQ(t.z, 7);
    EXPECT_NEAR(t.yaw, 135, 1e-3);
    EXPECT_EQ(t.moving, 1);
    EXPECT_FLOAT_EQ(t.speed, 3.5);
    EXPECT_EQ(t.inVehicle, 0);
    EXPECT_EQ(t.entityId, 41u);
}

TEST_F(LocalPlayerTransformTest, InACarThePlayerNeitherMovesNorHasASpeed) {
    ConnectAndLogIn();
    Engine::SpawnLocalPlayer({41}, {5, 6, 7, 1});
    Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
    System().mountedVehicle = car;
    LocalMotionState& motion = SyncOf(System()).local.motion;
    // Left moving at 9 m/s on purpose: the zeros below must come from the player being seated, not
    // from an idle state.
    motion.moving = true;
    motion.smoothedSpeed = 9;

    Transform t = Ask();
    ASSERT_TRUE(t.answered);
    EXPECT_EQ(t.inVehicle, 1);
    EXPECT_EQ(t.moving, 0);
    EXPECT_EQ(t.speed, 0);
    EXPECT_EQ(t.x, 5);
    EXPECT_EQ(t.entityId, 41u) << "the player's own entity, not the car's";
}

}  // namespace
}  // namespace Vantorel

namespace Vantorel {
namespace {

// What a LocalState or LocalTransform message carried.
struct SentState {
    // The message's second byte: 3 for a LocalState, 9 for a LocalTransform. Yaw, flags and aim
    // are filled in only for 3; the turn rate, rpm, epoch and car id only for 9.
    int kind = 0;
    float x = 0, y = 0, z = 0, yaw = 0;
    uint8_t flags = 0;
    float aimPitch = 0, aimYaw = 0;
    float angular[3] = {0, 0, 0};
    float rpm = 0;
    uint32_t ownerEpoch = 0;
    uint64_t worldCarId = 0;
};

float F32At(const std::vector<uint8_t>& bytes, size_t at) {
    // Copied byte by byte because fields may lie at odd offsets, such as the aim at 21 and 25,
    // where reading through a float pointer would be undefined.
    float value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

class LocalSamplerTest : public Testing::RemoteWorldTest {
protected:
    // The player states sent since the last call.
    std::vector<SentState> Sent() {
        std::vector<SentState> states;
        for (const Net::SentMessage& message : sockets_.TakeSent()) {
            const std::vector<uint8_t>& b = message.bytes;
            // The size is tested first so that the kind byte exists; messages of other kinds are
            // passed over.
            if (b.size() < 4 || (b[1] != 3 && b[1] != 9)) continue;
            SentState s;
            s.kind = b[1];
            s.x = F32At(b, 4);
            s.y = F32At(b, 8);
            s.z = F32At(b, 12);
            if (s.kind == 3) {
                s.yaw = F32At(b, 16);
                // The flags take a single byte, which puts the two aim floats after it at odd
                // offsets.
                s.flags = b[20];
                s.aimPitch = F32At(b, 21);
                s.aimYaw = F32At(b, 25);
            } else {
                for (int i = 0; i < 3; ++i) s.angular[i] = F32At(b, 48 + 4 * i);
                s.rpm = F32At(b, 72);
                std::memcpy(&s.ownerEpoch, b.data() + 80, 4);
                std::memcpy(&s.worldCarId, b.data() + 84, 8);
            }
            states.push_back(s);
        }
        return states;
    }
    void Sample(float dt = 1.0f / 60) { SampleLocalState(System(), dt); }
    // The player walks along x at `speed` for `seconds`.
    void Walk(float speed, float seconds) {
        // Each step is speed / 60 metres, matching Sample's default frame of 1/60 s, so the
        // sampler measures `speed`.
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            Engine::Vector4 at = player_->WorldPosition();
            player_->SetWorldPosition({at.X + speed / 60, at.Y, at.Z, 1});
            Sample();
        }
    }
};

TEST_F(LocalSamplerTest, OnFootStatesGoEveryPeriodWithTheirFlagsAndAim) {
    // Drops what the login sent, so the count below covers only the 60 frames.
    sockets_.TakeSent();
    scripts_.SetLocalMoveFlags(kMoveCrouch | kMoveAirborne);
    scripts_.SetLocalAim(-12, 33);
    player_->SetWorldOrientation(Engine::ToQuaternion({0, 0, 45}));
    for (int frame = 0; frame < 60; ++frame) Sample();
    std::vector<SentState> sent = Sent();
    EXPECT_GE(sent.size(), 19u);
    EXPECT_LE(sent.size(), 21u) << "one every 0.04 s, frames of 1/60 s: every third";
    const SentState& s = sent.back();
    EXPECT_EQ(s.kind, 3);
    EXPECT_EQ(s.flags, 0x01 | 0x08 | 0x10) << "crouch, airborne, and bit 4";
    EXPECT_EQ(s.aimPitch, -12);
    EXPECT_EQ(s.aimYaw, 33);
    EXPECT_NEAR(s.yaw, 45, 1e-3);

    scripts_.SetLocalAim(NAN, NAN);
    // Three frames make 0.05 s, enough for one periodic send with the new aim.
    for (int frame = 0; frame < 3; ++frame) Sample();
    EXPECT_EQ(Sent().back().aimYaw, s.yaw) << "an aim that is no number: the body's heading";
    // With LocalMoveFlags gone as well, the sampler is down to IsLocalCrouching. That reports only
    // the crouch, so the airborne bit set earlier is missing from the flags below.
    ASSERT_TRUE(scripts_.Remove("LocalAim"));
    ASSERT_TRUE(scripts_.Remove("LocalMoveFlags"));
    for (int frame = 0; frame < 3; ++frame) Sample();
    const SentState fallback = Sent().back();
    EXPECT_EQ(fallback.aimPitch, 0);
    EXPECT_EQ(fallback.flags, 0x01 | 0x10) << "crouching by IsLocalCrouching";
}

TEST_F(LocalSamplerTest, StartsAndStopsAreSentAtOnceWithTheirGait) {
    // The first sample only starts the motion state; without it the first step of the walk would
    // be used up for that.
    Sample();
    Sent();
    Walk(2, 1);
    std::vector<SentState> walking = Sent();
    ASSERT_FALSE(walking.empty());
    // The gait class sits in bits 1 and 2 of the flags.
    EXPECT_EQ(walking.back().flags >> 1 & 3, 1) << "walking";
    // Two still frames add up to 0.033 s, short of the 0.05 s a stop needs; the third frame
    // completes it.
    for (int frame = 0; frame < 2; ++frame) Sample();  // standing still: not yet a stop
    Sent();
    Sample();
    std::vector<SentState> stop = Sent();
    ASSERT_EQ(stop.size(), 1u) << "the stop goes at once";
    EXPECT_EQ(stop[0].flags >> 1 & 3, 0);
}

TEST_F(LocalSamplerTest, WithGaitIntentAPressedSprintIsSentAtOnce) {
    UseOptions("gait_intent=1\n");
    Sample();
    Walk(2, 1);
    Sent();
    scripts_.SetLocalMoveFlags(kMoveSprint);
    Engine::Vector4 at = player_->WorldPosition();
    // The player keeps moving, since a changed intent is sent at once only then. The step is 3.3
    // cm in 1 ms, about 33 m/s, still below the 40 m/s that would count as a teleport.
    player_->SetWorldPosition({at.X + 2.0f / 60, at.Y, at.Z, 1});
    // After the walk the timer holds at most two frames, 0.033 s, so another millisecond cannot
    // make a periodic send due. The one message must come from the sprint bit.
    Sample(0.001f);  // within the period
    std::vector<SentState> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].flags >> 1 & 3, 3);
}

TEST_F(LocalSamplerTest, NothingIsSentBeforeTheLogin) {
    // The fixture has already logged in, so the flag is cleared by hand.
    System().FullyConnected = false;
    for (int frame = 0; frame < 30; ++frame) Sample();
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Sync().local.motion.initialised);
}

TEST_F(LocalSamplerTest, InACarTheStateIsTheCarsWithItsTurnRate) {
    Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
    car->entityId = Engine::EntityID{600};
    car->SetWorldPosition({50, 60, 1, 1});
    car->rpm = 3200;
    Engine::AddWorldEntity(car);
    System().mountedVehicle = car;
    Sent();
    // Three frames pass the 0.04 s period once, hence exactly one message; a car has no immediate
    // sends.
    for (int frame = 0; frame < 3; ++frame) Sample();
    std::vector<SentState> first = Sent();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].kind, 9);
    EXPECT_EQ(first[0].x, 50);
    EXPECT_EQ(first[0].angular[2], 0) << "no earlier orientation";
    EXPECT_EQ(first[0].rpm, 3200);
    EXPECT_EQ(first[0].worldCarId, 0u);
    EXPECT_EQ(first[0].ownerEpoch, 0u);

    car->SetWorldOrientation(Engine::ToQuaternion({0, 0, 6}));  // 6 degrees in one period
    for (int frame = 0; frame < 3; ++frame) Sample();
    std::vector<SentState> second = Sent();
    ASSERT_EQ(second.size(), 1u);
    // Taken from the system, because the sampler divided by the time that really passed and not by
    // the nominal period.
    float period = System().localSampleTime;
    EXPECT_NEAR(second[0].angular[2], 2 * std::sin(3 * 3.14159265f / 180) / period, 1e-3);

    // A world car driven here carries its network id and owner epoch.
    System().registry.entityByNetId[77] = car->entityId;
    // The sampler looks up this entity's network id, 77, and then the epoch stored under that id.
    System().drivenWorldCar = car->entityId;
    System().ownerEpochs[77] = 4;
    for (int frame = 0; frame < 3; ++frame) Sample();
    std::vector<SentState> world = Sent();
    ASSERT_EQ(world.size(), 1u);
    EXPECT_EQ(world[0].worldCarId, 77u);
    EXPECT_EQ(world[0].ownerEpoch, 4u);
    // Riding keeps the on-foot state unstarted, so a later walk begins with a fresh first sample.
    EXPECT_FALSE(Sync().local.motion.initialised);
}

}  // namespace
}  // namespace Vantorel
