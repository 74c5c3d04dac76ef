/*
 * Hand-made snapshot histories are sampled at chosen times, and position, velocity, controls and
 * playback delay are compared with values worked out on paper. Helpers build a snapshot, a history
 * and a sample, so each test states just the numbers that matter to it. Between snapshots the
 * tests cover the curve, the straight line over wide gaps and the choice of controls; past the
 * newest one they cover the horizon, the turn and the braking stop. The last test drives the delay
 * update, whose result depends on the calls before it on the same state.
 */
#include "plugin/sync/vehicles/sample.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vantorel {
namespace {

VehicleSnapshot Car(double time, float x, float vx = 0, float y = 0, float vy = 0) {
    VehicleSnapshot s;
    s.time = time;
    s.x = x;
    s.vx = vx;
    s.y = y;
    s.vy = vy;
    return s;
}

// Yaw about z, as an orientation.
Engine::Quaternion Yaw(float radians) { return {0, 0, std::sin(radians / 2), std::cos(radians / 2)}; }

// With the default delay of 0, the time given to SampleAt is the playback time itself.
RemoteVehicleState History(std::initializer_list<VehicleSnapshot> snapshots, double renderDelay = 0) {
    RemoteVehicleState state;
    state.history.assign(snapshots);
    state.renderDelay = renderDelay;
    return state;
}

VehicleSample SampleAt(const RemoteVehicleState& state, double now) {
    VehicleSample sample;
    EXPECT_TRUE(VehicleSnapshotBuffer::Sample(state, now, sample));
    return sample;
}

// Even 49 s past its time, a lone snapshot moving at 20 m/s stays at x = 5 and keeps its velocity:
// one snapshot is not extrapolated.
TEST(VehicleSampleTest, AnEmptyHistoryHasNoSampleAndOneSnapshotIsAlwaysItself) {
    RemoteVehicleState empty;
    VehicleSample sample;
    EXPECT_FALSE(VehicleSnapshotBuffer::Sample(empty, 10, sample));
    VehicleSnapshot only = Car(1, 5, 20);
    only.steer = 0.4f;
    for (double now : {0.0, 1.0, 50.0}) {
        VehicleSample s = SampleAt(History({only}), now);
        EXPECT_EQ(s.x, 5) << now;
        EXPECT_EQ(s.vx, 20) << now;
        EXPECT_EQ(s.controls.steer, 0.4f);
    }
}

TEST(VehicleSampleTest, WideGapsInterpolateLinearlyNarrowOnesAlongTheVelocities) {
    // 0.7 s apart: a straight line, whatever the velocities say.
    VehicleSample wide = SampleAt(History({Car(0, 0, 30), Car(0.7, 7, -30)}), 0.35);
    // The velocities would show if they were used: the curve would add 0.125 * 0.7 * (30 + 30) =
    // 5.25 m and give 8.75.
    EXPECT_NEAR(wide.x, 3.5, 1e-4);
    // 0.5 s apart: the Hermite curve; at the middle 0.5 a + 0.125 gap a.v + 0.5 b - 0.125 gap b.v.
    VehicleSample narrow = SampleAt(History({Car(0, 0, 10), Car(0.5, 5, 30)}), 0.25);
    // That is 2.5 + 0.625 - 1.875 = 1.25 m, well off the straight line's 2.5.
    EXPECT_NEAR(narrow.x, 2.5f + 0.125f * 0.5f * 10 - 0.125f * 0.5f * 30, 1e-4);
    // The velocity is the mean of 10 and 30, not the slope of the curve, which at the middle is
    // only 5 m/s.
    EXPECT_NEAR(narrow.vx, 20, 1e-4);
}

// In a full history every time falls between its own two neighbours: the nearer one's controls
// (here its index) tell which pair was taken.
TEST(VehicleSampleTest, EveryTimeOfAFullHistoryLiesBetweenItsNeighbours) {
    RemoteVehicleState state = History({});
    for (int k = 0; k < 32; ++k) {
        state.history.push_back(Car(0.05 * k, k));
        state.history.back().steer = static_cast<float>(k);
    }
    // 32 snapshots make 31 gaps. In each one, 0.01 s after the left snapshot is nearer to it, and
    // 0.04 s is nearer to the right one.
    for (int k = 0; k < 31; ++k) {
        EXPECT_EQ(SampleAt(state, 0.05 * k + 0.01).controls.steer, k) << "just after " << k;
        EXPECT_EQ(SampleAt(state, 0.05 * k + 0.04).controls.steer, k + 1) << "just before " << k + 1;
        EXPECT_NEAR(SampleAt(state, 0.05 * (k + 1)).x, k + 1, 1e-3) << "at " << k + 1;
    }
}

TEST(VehicleSampleTest, ControlsComeFromTheNearerSnapshot) {
    VehicleSnapshot a = Car(0, 0), b = Car(0.1, 1);
    a.brake = 1;
    b.brake = 0;
    // The brake is taken whole from one snapshot: a blend would give 0.6 here and 0.4 on the next
    // line.
    EXPECT_EQ(SampleAt(History({a, b}), 0.04).controls.brake, 1);
    EXPECT_EQ(SampleAt(History({a, b}), 0.06).controls.brake, 0);
}

TEST(VehicleSampleTest, PastTheNewestASlowCarStandsAndAFastOneCoastsAlongItsTurn) {
    RemoteVehicleState slow = History({Car(0, 0, 0.5f), Car(0.05, 0.025f, 0.5f)});
    VehicleSample s = SampleAt(slow, 1);
    EXPECT_NEAR(s.x, 0.025f, 1e-5);
    EXPECT_EQ(s.vx, 0) << "under 0.6 m/s: no extrapolation";

    RemoteVehicleState straight = History({Car(0, 0, 10), Car(0.05, 0.5f, 10)});
    straight.jumpCheck = true;
    // The sample is asked for 0.95 s past the newest snapshot, but only 0.18 s of driving is
    // added: 2.3 m.
    EXPECT_NEAR(SampleAt(straight, 1).x, 0.5f + 10 * 0.18f, 1e-4) << "the horizon with jumpCheck";
    straight.jumpCheck = false;
    straight.interval = 0.04;
    // 1.25 * 0.04 + 0.03 is 0.08, so the lower bound of 0.25 s decides and x is 3.0 m.
    EXPECT_NEAR(SampleAt(straight, 1).x, 0.5f + 10 * 0.25f, 1e-4) << "clamp(1.25 interval + 0.03, 0.25, 1)";

    // Turning at 2 rad/s about z while driving along x: the car bends toward +y.
    VehicleSnapshot a = Car(0, 0, 10), b = Car(0.1, 1, 10);
    a.orientation = Yaw(0);
    b.orientation = Yaw(0.2f);
    RemoteVehicleState turning = History({a, b});
    turning.jumpCheck = true;
    VehicleSample t = SampleAt(turning, 0.2);  // u = 0.1 s, theta = 0.2 rad
    // 10 m/s at 2 rad/s is a circle of 5 m radius, so 0.2 rad along it adds 5 sin 0.2 to x and 5
    // (1 - cos 0.2) to y.
    EXPECT_NEAR(t.x, 1 + 10 * std::sin(0.2f) / 2, 1e-3);
    EXPECT_NEAR(t.y, 10 * (1 - std::cos(0.2f)) / 2, 1e-3);
    EXPECT_NEAR(std::atan2(t.vy, t.vx), 0.2f, 1e-3);
    // The newest yaw of 0.2 rad is carried on by another 0.2.
    EXPECT_NEAR(2 * std::atan2(t.orientation.k, t.orientation.r), 0.4f, 1e-3);

    // A spin of 3 rad in 0.1 s is capped at 4 rad/s.
    b.orientation = Yaw(3);
    VehicleSample capped = SampleAt(History({a, b}), 0.2);
    EXPECT_NEAR(std::atan2(capped.vy, capped.vx), 4 * 0.1f, 1e-3);
}

TEST(VehicleSampleTest, ABrakingCarIsExtrapolatedOnlyToWhereItStops) {
    // From 10 to 8 m/s in 0.1 s: -20 m/s^2, stops after 0.4 s and 2 m.
    RemoteVehicleState braking = History({Car(0, 0, 10), Car(0.1, 0.9f, 8)});
    braking.interval = 0.5;  // horizon 0.655 s
    VehicleSample s = SampleAt(braking, 0.1 + 0.6);
    // The time asked for lies inside the horizon, so the stop is what limits the distance. Plain
    // constant deceleration over 0.6 s would have the car rolling backwards at 4 m/s.
    EXPECT_NEAR(s.x, 0.9f + 1.6f, 1e-3) << "8 m/s braking at 20 m/s^2 stops after 1.6 m";
    EXPECT_NEAR(s.vx, 0, 1e-4);
}

TEST(VehicleSampleTest, TheDelayJumpsToItsTargetUntilSettledThenSlews) {
    RemoteVehicleState state = History({Car(0, 0), Car(0.04, 0)});
    state.interval = 0.04;
    state.jumpCheck = true;
    state.arrival.delay = 0.02;
    state.arrival.jitter = 0.01;
    VehicleSnapshotBuffer::UpdateRenderDelay(state, 0.1f);
    EXPECT_NEAR(state.renderDelay, 0.03 + 0.04 + 0.01 + 0.02, 1e-9);
    // The flag is set by the call that sees the third snapshot, and that call still jumps; slewing
    // starts with the one after it.
    EXPECT_FALSE(state.settled) << "two snapshots";
    state.history.push_back(Car(0.08, 0));
    state.arrival.jitter = 0.05;  // target 0.18 + 0.02
    VehicleSnapshotBuffer::UpdateRenderDelay(state, 0.1f);
    EXPECT_TRUE(state.settled);
    EXPECT_NEAR(state.renderDelay, 0.2, 1e-9) << "the third snapshot still takes the target at once";
    state.arrival.jitter = 0;
    VehicleSnapshotBuffer::UpdateRenderDelay(state, 0.5f);
    // Without jitter the target drops, and 0.5 s allows a move of at most 0.05 s towards it.
    EXPECT_NEAR(state.renderDelay, 0.2 - 0.05, 1e-9) << "then 0.1 s per second";

    // With a single snapshot the target is taken at once, and since the arrival delay alone is 0.5
    // s, the result is the limit itself.
    RemoteVehicleState older = History({Car(0, 0)});
    older.interval = 0.1;
    older.arrival.delay = 0.5;
    VehicleSnapshotBuffer::UpdateRenderDelay(older, 0.1f);
    EXPECT_NEAR(older.renderDelay, 0.45, 1e-9) << "the older scheme's limit";
}

}  // namespace
}  // namespace Vantorel
