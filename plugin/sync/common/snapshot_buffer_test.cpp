/*
 * Covers the histories of players and of vehicles, mostly with tables of cases. Snapshots are
 * built by small helpers, inserted at chosen times and then sampled, or the stored history is read
 * directly. The player tests go from what Push stores, through the arrival statistics, to the
 * three ways of sampling. The vehicle tests insert into a RemoteVehicleState through the static
 * functions of VehicleSnapshotBuffer and check where its rules differ from the player's.
 */
#include "plugin/sync/common/snapshot_buffer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plugin/sync/vehicles/history.h"

namespace Vantorel {
namespace {

// Leaves velocitySent and gaitSent at 0, so Push derives both unless a test sets the flags.
PlayerSnapshot At(double time, float x, float y = 0, float z = 0) {
    PlayerSnapshot s;
    s.time = time;
    s.x = x;
    s.y = y;
    s.z = z;
    return s;
}

// Marks velocity and gait as sent, so Push stores them as given, even a gait that does not fit the
// speed.
PlayerSnapshot Moving(double time, float x, float vx, uint8_t gait = 1) {
    PlayerSnapshot s = At(time, x);
    s.vx = vx;
    s.velocitySent = 1;
    s.gait = gait;
    s.gaitSent = 1;
    return s;
}

SampledState SampleAt(const SnapshotBuffer& buffer, double t) {
    SampledState out;
    EXPECT_TRUE(buffer.Sample(t, out));
    return out;
}

TEST(SnapshotBufferTest, AnEmptyBufferLeavesTheSampleAlone) {
    SnapshotBuffer buffer;
    SampledState out;
    // A marker value: a Sample that reset its output before looking at the history would wipe it.
    out.x = 42;
    EXPECT_FALSE(buffer.Sample(1, out));
    EXPECT_EQ(out.x, 42);
}

TEST(SnapshotBufferTest, OneSnapshotStandsBeforeAndCoastsAfter) {
    SnapshotBuffer buffer;
    buffer.Push(Moving(10, 5, 2), 0.04, 10);
    SampledState before = SampleAt(buffer, 9);
    EXPECT_EQ(before.x, 5);
    EXPECT_EQ(before.vx, 0);
    EXPECT_EQ(before.gait, 0);
    EXPECT_EQ(before.time, 9);
    // 0.05 s lies within the 0.1 s window that an interval of 0.04 s gives, so the walker is
    // slowed but not yet stopped.
    SampledState after = SampleAt(buffer, 10.05);
    EXPECT_GT(after.x, 5);
    EXPECT_GT(after.vx, 0);
    EXPECT_NEAR(after.extrapolationAge, 0.05, 1e-6);
}

TEST(SnapshotBufferTest, PushesDropStaleTimesAndFillWhatTheSenderLeftOut) {
    SnapshotBuffer buffer;
    buffer.Push(At(1.0, 0), 5, 1.0);
    EXPECT_EQ(buffer.interval, 1.0) << "the interval is clamped to 0.02..1";
    buffer.Push(At(1.1, 0.4f), 0.001, 1.1);
    EXPECT_EQ(buffer.interval, 0.02);
    buffer.Push(At(1.1, 9), 0.05, 1.1);
    buffer.Push(At(1.05, 9), 0.05, 1.1);
    ASSERT_EQ(buffer.snapshots.size(), 2u) << "a repeated or older time is ignored";
    // 0.4 m in 0.1 s is 4 m/s, between the limits of 2.4 and 5 m/s, hence gait 2 in the next
    // check.
    EXPECT_NEAR(buffer.snapshots.back().vx, 4, 1e-4) << "velocity derived from the previous snapshot";
    EXPECT_EQ(buffer.snapshots.back().gait, 2);

    struct Case {
        float dx;    // over 0.1 s
        double gap;  // seconds since the newest
        uint8_t gait;
        float vx;
    };
    // The first four speeds, 0.2, 1, 3 and 6 m/s, fall one into each gait. In the last case 3 m in
    // 0.6 s would be 5 m/s, but the gap is over 0.5 s, so the velocity stays zero and the gait
    // idle.
    const Case cases[] = {
        {0.02f, 0.1, 0, 0.2f}, {0.1f, 0.1, 1, 1}, {0.3f, 0.1, 2, 3}, {0.6f, 0.1, 3, 6},
        {3, 0.6, 0, 0},  // too long a gap to derive from
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        SnapshotBuffer b;
        b.Push(At(0, 0), 0.05, 0);
        b.Push(At(c.gap, c.dx), 0.05, c.gap);
        EXPECT_EQ(b.snapshots.back().gait, c.gait);
        EXPECT_NEAR(b.snapshots.back().vx, c.vx, 1e-3);
    }
}

TEST(SnapshotBufferTest, AFallingPlayerIsVertical) {
    SnapshotBuffer buffer;
    buffer.Push(At(0, 0, 0, 10), 0.05, 0);
    // 0.4 m down in 0.1 s is 4 m/s, above the 2.5 m/s from which an unsent state counts as
    // vertical.
    buffer.Push(At(0.1, 0, 0, 9.6f), 0.05, 0.1);
    EXPECT_EQ(buffer.snapshots.back().vertical, 1);
}

TEST(SnapshotBufferTest, TheStrictJumpCheckRestartsTheHistory) {
    struct Case {
        float distance;  // in 0.05 s, standing
        bool jump;
    };
    for (Case c : {Case{5, true}, Case{3, false}}) {
        SnapshotBuffer buffer;
        buffer.strictMode = true;
        buffer.Push(At(1, 0), 0.05, 1);
        // Both snapshots stand and are 0.05 s apart, so the limit is its 4 m minimum: 5 m restarts
        // the history, 3 m does not.
        buffer.Push(At(1.05, c.distance), 0.05, 1.05);
        EXPECT_EQ(buffer.snapshots.size(), c.jump ? 1u : 2u) << c.distance;
        EXPECT_EQ(buffer.epoch, c.jump ? 1u : 0u);
        EXPECT_EQ(buffer.jumps, c.jump ? 1u : 0u);
    }
    SnapshotBuffer relaxed;
    relaxed.Push(At(1, 0), 0.05, 1);
    relaxed.Push(At(1.05, 50), 0.05, 1.05);
    EXPECT_EQ(relaxed.snapshots.size(), 2u) << "no jump check outside strict mode";
}

// The expected numbers show the smoothing: the delay takes a tenth of each error, the jitter a
// quarter of the way up but only a twentieth of the way down.
TEST(SnapshotBufferTest, ArrivalJitterRisesQuicklyAndDecaysSlowly) {
    SnapshotBuffer buffer;
    buffer.Push(At(0, 0), 0.05, 0.05);
    EXPECT_NEAR(buffer.arrival.delay, 0.05, 1e-9);
    EXPECT_NEAR(buffer.arrival.jitter, 0.01, 1e-9);
    // The error is 0.2 - 0.05 = 0.15. A tenth of it adds 0.015 to the delay, and the jitter goes a
    // quarter of the way from 0.01 to 0.15.
    buffer.Push(At(0.05, 0), 0.05, 0.25);  // 0.2 s old: 0.15 s late
    EXPECT_NEAR(buffer.arrival.delay, 0.05 + 0.015, 1e-9);
    EXPECT_NEAR(buffer.arrival.jitter, 0.01 + 0.14 * 0.25, 1e-9);
    double risen = buffer.arrival.jitter;
    buffer.Push(At(0.1, 0), 0.05, 0.1 + 0.065);  // exactly as late as the smoothed delay
    EXPECT_NEAR(buffer.arrival.jitter, risen * 0.95, 1e-9);
    // The age would be 4.85 s; capped at 1.5 it pulls the delay up by a tenth of 1.5 - 0.065.
    buffer.Push(At(0.15, 0), 0.05, 5);
    EXPECT_NEAR(buffer.arrival.delay, 0.065 + 0.1 * (1.5 - 0.065), 1e-9) << "an age is taken as 1.5 s at most";
}

TEST(SnapshotBufferTest, KeepsTheFortyNewest) {
    SnapshotBuffer buffer;
    for (int i = 0; i < 50; ++i) buffer.Push(At(i * 0.05, 0), 0.05, i * 0.05);
    ASSERT_EQ(buffer.snapshots.size(), SnapshotBuffer::kCapacity);
    // Of the indices 0 to 49 the first ten are dropped, so the oldest left is number 10, at 10 *
    // 0.05 s.
    EXPECT_NEAR(buffer.snapshots.front().time, 0.5, 1e-9);
}

TEST(SnapshotBufferTest, ExtrapolationWindows) {
    struct Case {
        const char* name;
        bool strict;
        double past;  // seconds after the newest snapshot
        float x;      // from 0 at 4 m/s
        float vx;
        uint8_t gait;
        bool starved;
    };
    // Distance covered from 4 m/s in 0.05 s while the speed decays with a time constant of 0.2 s,
    // about 0.18 m.
    const float coast = 0.2f * 4 * (1 - std::exp(-0.25f));
    const Case cases[] = {
        {"strict: 0.25 s lies 0.18 s of travel ahead", true, 0.25, 0.72f, 0, 0, true},
        {"strict: within the window", true, 0.1, 0.4f, 4, 2, false},
        {"coasting 0.05 s slows to exp(-0.25)", false, 0.05, coast, 4 * std::exp(-0.25f), 2, false},
        {"coasting past the 0.1 s window stops", false, 0.12, 0.2f * 4 * (1 - std::exp(-0.5f)), 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotBuffer buffer;
        buffer.strictMode = c.strict;
        // The two snapshots agree with each other, 0.2 m in 0.05 s at 4 m/s, so the strict jump
        // check lets the second one through.
        buffer.Push(Moving(0.95, -0.2f, 4, 2), 0.04, 1);
        buffer.Push(Moving(1, 0, 4, 2), 0.04, 1);
        SampledState s = SampleAt(buffer, 1 + c.past);
        EXPECT_NEAR(s.x, c.x, 1e-4);
        EXPECT_NEAR(s.vx, c.vx, 1e-4);
        EXPECT_EQ(s.gait, c.gait);
        EXPECT_EQ(s.starved, c.starved ? 1 : 0);
        EXPECT_NEAR(s.extrapolationAge, c.past, 1e-6);
    }
    SnapshotBuffer idle;
    // The gait stays 0 and is marked as sent, so Push does not work it out again, and Extrapolate
    // takes its idle branch: the place is held, and vz is passed on because vertical is set.
    PlayerSnapshot falling = At(1, 0, 0, 5);
    falling.vz = -4;
    falling.vertical = 1;
    falling.velocitySent = falling.gaitSent = 1;
    idle.Push(falling, 0.04, 1);
    SampledState s = SampleAt(idle, 1.3);
    EXPECT_EQ(s.x, 0) << "an idle player is not carried on";
    EXPECT_EQ(s.vz, -4) << "but keeps falling";
    EXPECT_EQ(s.extrapolationAge, 0);
}

TEST(SnapshotBufferTest, InterpolatesOnACurveOnlyForShortGaps) {
    struct Case {
        double gap;
        bool hermite;
        bool curved;
    };
    // Only the first case meets both conditions, the curve switched on and a gap under 0.5 s.
    for (Case c : {Case{0.4, true, true}, Case{0.6, true, false}, Case{0.4, false, false}}) {
        SnapshotBuffer buffer;
        buffer.hermite = c.hermite;
        // A player that turns: moving along y at the first snapshot, along x at the second.
        PlayerSnapshot a = At(1, 0, 0);
        a.vy = 5;
        a.velocitySent = 1;
        PlayerSnapshot b = At(1 + c.gap, 1, 1);
        b.vx = 5;
        b.velocitySent = 1;
        buffer.Push(a, 0.05, 1);
        buffer.Push(b, 0.05, 1);
        SampledState mid = SampleAt(buffer, 1 + c.gap / 2);
        // The straight line has x = y = 0.5 half way. With a gap of 0.4 s the tangents are 2 m
        // long, within the limit of about 2.85, and each counts an eighth: x becomes 0.25 and y
        // 0.75.
        bool curved = std::fabs(mid.x - mid.y) > 0.01f;
        EXPECT_EQ(curved, c.curved) << c.gap;
        // Velocities blend linearly whether or not the position follows the curve, so half of 5 is
        // expected in every case.
        EXPECT_NEAR(mid.vx, 2.5f, 1e-4);
        EXPECT_NEAR(mid.vy, 2.5f, 1e-4);
    }
}

TEST(SnapshotBufferTest, InterpolatedHeadingsAndFlags) {
    for (bool strict : {false, true}) {
        SnapshotBuffer buffer;
        buffer.strictMode = strict;
        PlayerSnapshot a = At(1, 0);
        a.yaw = 350;
        a.aimYaw = 350;
        a.crouch = 1;
        a.gait = 2;
        a.gaitSent = 1;
        PlayerSnapshot b = At(1.1, 0);
        b.yaw = 10;
        b.aimYaw = 10;
        b.aimPitch = 20;
        b.gait = 0;
        b.gaitSent = 1;
        buffer.Push(a, 0.1, 1);
        buffer.Push(b, 0.1, 1);
        SampledState mid = SampleAt(buffer, 1.05);
        // Half of the 20 degrees from 350 to 10. Strict mode wraps the heading to 0, otherwise it
        // runs on to 360.
        EXPECT_NEAR(mid.yaw, strict ? 0 : 360, 1e-2);
        EXPECT_NEAR(mid.aimYaw, strict ? 0 : 360, 1e-2);
        EXPECT_NEAR(mid.aimPitch, 10, 1e-3);
        // 1.04 and 1.06 lie at 0.4 and 0.6 of the gap, on either side of the half where the copied
        // flags change over.
        SampledState early = SampleAt(buffer, 1.04);
        SampledState late = SampleAt(buffer, 1.06);
        EXPECT_EQ(early.crouch, 1) << "flags of the nearer snapshot";
        EXPECT_EQ(late.crouch, 0);
        // The later snapshot is idle, so the gait of the earlier one is kept.
        EXPECT_EQ(late.gait, 2) << "the later gait unless it is idle";
    }
}

VehicleSnapshot Car(double time, float x, float vx = 0) {
    VehicleSnapshot s;
    s.time = time;
    s.x = x;
    s.vx = vx;
    return s;
}

// This differs from the player's buffer, which drops an equal time as well: here the second car at
// time 1 takes the place of the first.
TEST(VehicleHistoryTest, AnEqualTimeReplacesTheNewestAndAnOlderOneIsDropped) {
    RemoteVehicleState state;
    VehicleSnapshotBuffer::Insert(state, Car(1, 0), 1);
    VehicleSnapshotBuffer::Insert(state, Car(1, 7), 1);
    VehicleSnapshotBuffer::Insert(state, Car(0.5, 9), 1);
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.history.back().x, 7);
}

TEST(VehicleHistoryTest, TheJumpCheckCountsAndUnsettles) {
    struct Case {
        bool jumpCheck;
        float x;  // 0.1 s after a car at 0 doing 10 m/s
        bool jump;
    };
    // At 10 m/s a car covers 1 m in 0.1 s. The check still accepts 5 m but not 50, and without it
    // 50 m passes.
    for (Case c : {Case{true, 50, true}, Case{true, 5, false}, Case{false, 50, false}}) {
        RemoteVehicleState state;
        state.jumpCheck = c.jumpCheck;
        VehicleSnapshotBuffer::Insert(state, Car(1, 0, 10), 1);
        // Set by hand after the first insert, so the check below shows whether the second one
        // cleared it.
        state.settled = true;
        VehicleSnapshotBuffer::Insert(state, Car(1.1, c.x, 10), 1.1);
        EXPECT_EQ(state.history.size(), c.jump ? 1u : 2u);
        EXPECT_EQ(state.jumps, c.jump ? 1u : 0u);
        EXPECT_EQ(state.settled, !c.jump);
    }
}

TEST(VehicleHistoryTest, KeepsTheThirtyTwoNewestAndMeasuresTheLag) {
    RemoteVehicleState state;
    // An empty history has no newest snapshot to measure from and gives 0 whatever the time.
    EXPECT_EQ(VehicleSnapshotBuffer::LagPastNewest(state, 100), 0);
    for (int i = 0; i < 40; ++i) VehicleSnapshotBuffer::Insert(state, Car(i * 0.05, 0), i * 0.05);
    EXPECT_EQ(state.history.size(), RemoteVehicleState::kCapacity);
    // The newest of the 40 cars is at 39 * 0.05 = 1.95 s. The expected lag also takes 0.11 s off
    // the time asked for, which leaves 0.44.
    EXPECT_NEAR(VehicleSnapshotBuffer::LagPastNewest(state, 2.5), 2.5 - 0.11 - 1.95, 1e-9);
}

TEST(VehicleHistoryTest, ANullOrientationStandsForThePreviousOne) {
    RemoteVehicleState state;
    Engine::Quaternion zero{0, 0, 0, 0};
    // With no history to fall back on, the answer is the identity rotation.
    EXPECT_EQ(VehicleSnapshotBuffer::ReceivedOrientation(state, zero), (Engine::Quaternion{0, 0, 0, 1}));
    VehicleSnapshot turned = Car(1, 0);
    turned.orientation = {0, 0, 0.7071f, 0.7071f};
    VehicleSnapshotBuffer::Insert(state, turned, 1);
    EXPECT_EQ(VehicleSnapshotBuffer::ReceivedOrientation(state, zero), turned.orientation);
    Engine::Quaternion nan{NAN, 0, 0, 1};
    // A NaN component is handled like the null orientation and gives the newest stored one.
    EXPECT_EQ(VehicleSnapshotBuffer::ReceivedOrientation(state, nan), turned.orientation);
    Engine::Quaternion sound{0, 0.6f, 0, 0.8f};
    // A usable quaternion, 0.36 + 0.64 = 1 in squared length, passes unchanged although the
    // history holds another.
    EXPECT_EQ(VehicleSnapshotBuffer::ReceivedOrientation(state, sound), sound);
}

}  // namespace
}  // namespace Vantorel
