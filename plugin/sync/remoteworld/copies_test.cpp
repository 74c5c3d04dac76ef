/*
 * Tests the copy tick by running UpdateRemoteCopies frame by frame in the remote world fixture. A
 * test sets up a player with Remote, which announces it, places its copy and fills its history
 * through Push, then calls Tick and looks at the record, the recorded script calls, the log or the
 * table file. Several tests write values straight into the record between ticks, to fix one input
 * and leave the rest to the code. Such writes must follow the snapshots, since those update the
 * same record.
 */
#include "plugin/sync/remoteworld/copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "plugin/sync/remoteworld/fixture.h"

namespace Vantorel {
namespace {

using Testing::RemoteWorldTest;

// Rates per second in the expectations are multiplied by this: 300 degrees a second become 5 a
// tick.
constexpr float kFrame = 1.0f / 60;

class CopyTickTest : public RemoteWorldTest {
protected:
    // A remote player standing (or walking with vx) whose history holds snapshots from 0.5 s to 1
    // s, every 0.05 s, and whose copy stands where it was at the start.
    Engine::Handle<Engine::Entity> Remote(uint64_t netId, float x, float y, float yaw = 0, float vx = 0) {
        Announce(netId, x, y);
        Engine::Handle<Engine::Entity> copy = Place(netId, {x, y, 0, 1});
        // Eleven snapshots. With vx = 2 the last one lies 1 m beyond the first, so positions and
        // velocity agree.
        for (uint32_t ms = 500; ms <= 1000; ms += 50) Push(netId, ms, x + vx * (ms - 500) / 1000.0f, y, yaw, vx);
        return copy;
    }
    void Push(uint64_t netId, uint32_t ms, float x, float y, float yaw = 0, float vx = 0) {
        Wire::TransformEntry e = PlayerEntry(netId, ms, x, y);
        e.yaw = yaw;
        e.vx = vx;
        e.velocitySent = 1;
        e.gaitSent = 1;
        // Without vx the player stands, and FollowHeading then uses its dead zone and slower turn.
        e.gait = vx > 0 ? 1 : 0;
        Batch(ms, {e});
    }
    void Tick(float dt = kFrame) { UpdateRemoteCopies(System(), dt); }
    // at throws for an unknown id, so a missing record fails the test instead of being created.
    RemotePlayerRecord& Record(uint64_t netId) { return Sync().players.at(netId); }
    // Replaces what the history measured from the arrivals. Call it after Push, as a later
    // snapshot may change the figures again.
    void SetArrival(uint64_t netId, double delay, double jitter) {
        ArrivalStatistics& arrival = Record(netId).history.arrival;
        arrival.delay = delay;
        arrival.jitter = jitter;
    }
};

TEST_F(CopyTickTest, TheRenderDelayFollowsTheHistoryAndSlewsToANewTarget) {
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "relaxed");
        UseOptions(strict ? "locomotion=v2\n" : "");
        Remote(20, 5, 5);
        SetArrival(20, 0.03, 0.01);
        Tick();
        // The first tick takes the target whole, as the history already holds more than three
        // snapshots.
        EXPECT_NEAR(Record(20).delay, strict ? 0.12 : 0.15, 1e-6);
        EXPECT_TRUE(Record(20).delayReady);
        if (strict) continue;
        SetArrival(20, 0.33, 0.01);  // the target is now 0.45 s
        // Sixty frames are one second, so the delay goes from 0.15 to 0.30, and the next second
        // brings it to the target of 0.45.
        for (int frame = 0; frame < 60; ++frame) Tick();
        EXPECT_NEAR(Record(20).delay, 0.30, 1e-3) << "0.15 s a second";
        for (int frame = 0; frame < 60; ++frame) Tick();
        EXPECT_NEAR(Record(20).delay, 0.45, 1e-3);
        // The strict round uses the same id and must start with a new record.
        Sync().players.clear();
    }
}

// Until its history holds three snapshots a copy's delay is not settled: it takes each new target
// at once; from the third on it slews toward it.
TEST_F(CopyTickTest, TheRenderDelaySettlesOnceThreeSnapshotsHaveCome) {
    Announce(22, 5, 5);
    Place(22, {5, 5, 0, 1});
    for (uint32_t ms : {500u, 550u, 600u}) {
        Push(22, ms, 5, 5);
        SetArrival(22, 0.03, 0.01);
        Tick();
        const bool third = ms == 600;
        // The first tick with the third snapshot still jumps, from 0.45 back to 0.15, and only
        // then counts as settled.
        EXPECT_EQ(Record(22).delayReady, third) << Record(22).history.snapshots.size() << " snapshots";
        SetArrival(22, 0.33, 0.01);  // a target 0.3 s later
        Tick();
        // With three snapshots one frame adds 0.15 / 60 = 0.0025 s, which gives 0.1525; before
        // that the delay jumps to 0.45.
        EXPECT_NEAR(Record(22).delay, third ? 0.15 + 0.15 * kFrame : 0.45, 1e-6) << ms;
    }
}

TEST_F(CopyTickTest, AFarMovedPlayerMakesCopiesSettle) {
    player_->SetWorldPosition({100, 0, 0, 1});
    Tick();
    // The first tick sees 100 m from the initial reference at the origin and starts the wait. This
    // one sees no movement, so it takes one frame off the timer and logs nothing.
    Tick();
    int lines = 0;
    for (const std::string& line : LogLines()) lines += line == "[copydrive] the local player was moved, copies wait for the world to settle";
    EXPECT_EQ(lines, 1);
    EXPECT_NEAR(Sync().copies.settleTimer, 8 - kFrame, 1e-5);
}

TEST_F(CopyTickTest, AStandingCopyKeepsSmallHeadingChangesAndTurnsAtLargeOnes) {
    Remote(21, 5, 5, 50);
    // Set by hand, with yawReady, because the first tick would otherwise take over the heading of
    // the sample.
    Record(21).yaw = 0;
    Record(21).yawReady = true;
    Tick();
    EXPECT_EQ(Record(21).yaw, 0) << "50 degrees: kept";
    // A new record drops the snapshots with the 50 degree heading.
    Sync().players.erase(21);
    Remote(21, 5, 5, 70);
    Record(21).yaw = 0;
    Record(21).yawReady = true;
    Tick();
    EXPECT_NEAR(Record(21).yaw, 300 * kFrame, 1e-4);
    EXPECT_TRUE(Record(21).turning);
    // 70 degrees at 5 a frame need about 14 frames; the limit of 30 only keeps a failure from
    // looping forever.
    for (int frame = 0; frame < 30 && Record(21).turning; ++frame) Tick();
    EXPECT_FALSE(Record(21).turning);
    EXPECT_LE(std::fabs(70 - Record(21).yaw), 4.01f);
}

TEST_F(CopyTickTest, CopiesStepAsideFromASlowCarThePlayerDrives) {
    Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
    car->entityId = Engine::EntityID{900};
    Engine::AddWorldEntity(car);
    // Both are needed: SlowCarOf returns early without the id or without the vehicle. The car
    // stands at the origin with its side axis along X.
    System().drivenWorldCar = car->entityId;
    System().mountedVehicle = car;
    Remote(22, 1, 0);  // 1 m beside the centre line
    Remote(23, 0, 3);  // 3 m ahead
    Tick();
    EXPECT_NEAR(Record(22).target[0], 1.6f, 1e-4);
    // 3 m along the car is outside the 2.6 m box, so this target stays where the history has it.
    EXPECT_NEAR(Record(23).target[1], 3, 1e-4);
    EXPECT_NEAR(Record(23).target[0], 0, 1e-4);
}

TEST_F(CopyTickTest, ASeatedPlayerThatMovesIsToldOnce) {
    Remote(24, 5, 5);
    System().mountedPuppets[24] = 1;
    // The first mounted tick takes x = 5 as the reference and suspends the copy.
    Tick();
    EXPECT_TRUE(Record(24).needsReset);
    // 1.5 m from the reference, past the limit of 1 m. The next snapshot is 2.5 m away but must
    // not be told again.
    Push(24, 1050, 6.5f, 5);
    Tick();
    Push(24, 1100, 7.5f, 5);
    Tick();
    EXPECT_EQ(Calls("OnCharacterPacket"), std::vector<std::string>{"EMOTEMOVED|24"});
    // The 1 is allowPose, true because the player is mounted.
    EXPECT_EQ(Calls("GuardRemoteCopy").front(), "entity 5024|1");
}

TEST_F(CopyTickTest, ARecordWhoseIdWasDestroyedGoesInTheNextTick) {
    Remote(25, 5, 5);
    // Put in by hand to show that dropping the record clears this entry too.
    System().downedPuppets.insert(25);
    System().registry.known.erase(25);
    Tick();
    EXPECT_FALSE(Sync().players.contains(25));
    EXPECT_FALSE(System().downedPuppets.contains(25));
}

TEST_F(CopyTickTest, GuardAimAndCrouchCallsAreRateLimited) {
    Remote(26, 5, 5);
    for (int frame = 0; frame < 600; ++frame) Tick();
    // Ten seconds at one call every 0.5 s; the tolerance allows for rounding in the timer.
    EXPECT_NEAR(static_cast<double>(Calls("GuardRemoteCopy").size()), 20, 1);
    EXPECT_EQ(Calls("SetRemoteAim").size(), 1u) << "an unchanged aim is sent once";
    EXPECT_TRUE(Calls("SetRemoteCrouch").empty()) << "never crouched";
    for (int frame = 0; frame < 60; ++frame) {
        Wire::TransformEntry e = PlayerEntry(26, 2000 + frame * 17, 5, 5);
        e.aimSent = 1;
        // 5 degrees a frame is always past the 1 degree threshold, so only the timer holds the
        // calls back.
        e.aimYaw = static_cast<float>(frame * 5);
        e.crouch = frame >= 30 ? 1 : 0;
        Batch(2000 + frame * 17, {e});
        Tick();
    }
    // Leaves out the one aim sent during the first ten seconds.
    size_t aims = Calls("SetRemoteAim").size() - 1;
    EXPECT_GE(aims, 5u);
    // One second holds 12.5 periods of 0.08 s, hence 13 at most.
    EXPECT_LE(aims, 13u) << "at most every 0.08 s";
    // The crouch is held for 30 frames but is sent only when it changes.
    EXPECT_EQ(Calls("SetRemoteCrouch"), std::vector<std::string>{"entity 5026|1"});
}

TEST_F(CopyTickTest, ACopyAtTheOriginIsPutInPlaceFirst) {
    Remote(27, 5, 6, 90);
    CopyOf(27)->SetWorldPosition({0, 0, 0, 1});
    Tick();
    EXPECT_EQ(CopyOf(27)->WorldPosition(), (Engine::Vector4{5, 6, 0, 1}));
    // The tick that places the copy ends there, without a movement command.
    EXPECT_TRUE(Calls("MoveRemotePuppet").empty());
}

TEST_F(CopyTickTest, InStrictModeAJumpedHistoryPutsTheCopyAtItsNewPlace) {
    UseOptions("locomotion=v2\n");
    Remote(28, 5, 5);
    Tick();
    Push(28, 1050, 25, 5);  // 20 m in 0.05 s: a jump
    ASSERT_EQ(Record(28).history.epoch, 1u);
    // Half a second of ticks lets the delayed sample time reach the new snapshots.
    for (int frame = 0; frame < 30; ++frame) Tick();
    EXPECT_NEAR(CopyOf(28)->WorldPosition().X, 25, 1e-3);
    EXPECT_TRUE(Logged("[locomotion] 28: epoch 1, the copy is put at its new place (20.0 m, 1 teleports)"));
}

TEST_F(CopyTickTest, WithTheCopyDriveOnCopiesFallBackToTheirAi) {
    UseOptions("copydrive=1\n");
    Sync().copies.settleTimer = 0;  // the world has settled since the login
    Remote(29, 5, 5);
    // 2 m from the target, so that the AI mover has a reason to send a command.
    CopyOf(29)->SetWorldPosition({3, 5, 0, 1});
    Tick();
    EXPECT_EQ(Calls("MoveRemotePuppet").size(), 1u);
    // Far more than 20 m in one tick, which starts the settle wait.
    player_->SetWorldPosition({300, 0, 0, 1});
    Tick();
    CopyOf(29)->SetWorldPosition({1, 5, 0, 1});
    // The copy is off its target and the mover's own pacing is cleared, so the missing second
    // command comes from the wait alone.
    Record(29).commandCooldown = 0;
    Record(29).sinceCommand = 5;
    Tick();
    EXPECT_EQ(Calls("MoveRemotePuppet").size(), 1u) << "copies wait while the world settles";
}

TEST_F(CopyTickTest, ThePuppetTableHasAHeaderAtEachOpeningAndARowEveryTwentiethOfASecond) {
    UseOptions("puppet_log=1\n");
    Sync().copies.tableFolder = PluginFolder();
    Remote(30, 5, 5);
    for (int frame = 0; frame < 60; ++frame) Tick();
    Sync().copies.puppetTable.Close();
    Sync().copies.tableFolder = PluginFolder();
    // The table was closed, so this tick opens it again and writes the second header.
    Tick();
    Sync().copies.puppetTable.Close();
    std::ifstream in(folder_ / "vantorel_puppets.csv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    int headers = 0, rows = 0;
    for (const std::string& line : lines) {
        if (line.starts_with("clock,id,tx")) {
            ++headers;
            continue;
        }
        ++rows;
        // 25 columns, as in the header.
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 24) << line;
        // The id followed by the target x and y, which also checks the order of the first columns.
        EXPECT_NE(line.find(",30,5.000,5.000,"), std::string::npos) << line;
    }
    // Two headers in one file show that opening again adds to the table and does not replace it.
    EXPECT_EQ(headers, 2);
    EXPECT_EQ(lines.front().substr(0, 11), "clock,id,tx");
    EXPECT_GE(rows, 19);
    EXPECT_LE(rows, 22) << "one row a copy every 0.05 s";
}

}  // namespace
}  // namespace Vantorel
