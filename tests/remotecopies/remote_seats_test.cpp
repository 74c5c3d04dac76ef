// Remote players in vehicle seats: the copy seated by its AI or directly as the knobs say, the
// fresh copy that the shipped options seat, a seat that did not take, a wreck, seat changes, and
// a directly seated copy let out of its seat before it is replaced.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/remote_sync_fixture.h"

namespace RemoteCopies {
namespace {

class RemoteSeats : public RemoteSync {
protected:
    void TearDown() override {
        // The switch belongs to the engine, not to this fixture. A failed ASSERT leaves a test's
        // body early but TearDown still runs, so a test that turned AI mounts off cannot hand that
        // state to the next one.
        Engine::SetAIMountsTake(true);
        RemoteSync::TearDown();
    }

    // Cars carry network ids too, so vehicles are passed over and the first other entity with the
    // id decides. An empty result means either that no copy stands under the id or that the copy
    // has no seat; a test that needs to tell them apart must check the copy itself.
    std::optional<Engine::SeatTaken> SeatOfCopy(const std::string& netId) {
        for (const Engine::Handle<Engine::Entity>& entity : Engine::WorldEntities()) {
            if (entity->networkId == netId && !dynamic_cast<Engine::VehicleObject*>(entity.Get())) return Engine::SeatOf(*entity.Get());
        }
        return std::nullopt;
    }

    std::vector<std::string> MountMarks() { return CallsBeginning("NetworkGameSystem.SetPuppetMounted"); }
};

TEST_F(RemoteSeats, TheKnobsChooseBetweenTheAISeatAndTheDirectSeat) {
    struct Case {
        float ai, fresh;
        bool direct;
    };
    // The AI case leaves copy_mount_fresh at 1 and still expects the standing copy in its seat
    // after one tick, while the direct case needs the knob at 0 for that.
    for (Case c : {Case{1, 1, false}, Case{0, 0, true}}) {
        SCOPED_TRACE(c.direct ? "direct" : "AI");
        SetKnob("copydrive_ai", c.ai);
        SetKnob("copy_mount_fresh", c.fresh);
        Recording().Clear();
        Engine::Handle<Engine::Entity> copy = SpawnCopy("1002");
        Engine::Handle<Engine::Entity> car = SpawnCar("2000");
        Line("MOUNT|1002|2000|seat_front_right|0");
        Ticks(1);
        std::optional<Engine::SeatTaken> seat = SeatOfCopy("1002");
        ASSERT_TRUE(seat);
        EXPECT_EQ(seat->vehicle, car->entityId);
        EXPECT_EQ(seat->seat, "seat_front_right");
        EXPECT_EQ(seat->workspot, c.direct);
        EXPECT_TRUE(HasLog("sync: mount 1002 into 2000"));
        // The 5.0 m follow from the fixture's default places: the copy at x = 0 and the car at x =
        // 5. The direct seat logs no such move.
        EXPECT_EQ(HasLog("sync: 1002 put at its vehicle before the seat (5.0 m away)"), !c.direct);
        EXPECT_EQ(HasLog("sync: seat workspot of 1002 taken, 1 seat sets"), c.direct);
        EXPECT_EQ(MountMarks().back(), "NetworkGameSystem.SetPuppetMounted[\"1002\",true]");
        EXPECT_TRUE(CallMethod<bool>(Sync(), "IsSeated", Engine::String("1002")));
        Line("UNMOUNT|1002");
        // A directly seated copy is replaced two ticks after its unmount, so three ticks let that
        // finish. Both entities are then removed because the next case uses the same network ids,
        // and SeatOfCopy would find the old copy first.
        Ticks(3);
        Engine::RemoveWorldEntity(copy->entityId);
        Engine::RemoveWorldEntity(car->entityId);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteSeats, TheShippedOptionsSeatAFreshCopyThreeTicksAfterItAppeared) {
    SpawnCopy("1002");
    SpawnCar("2000");
    Line("MOUNT|1002|2000|seat_front_left|0");
    // Checked before the first tick: the mark is set while the line is handled, not when the seat
    // is taken.
    EXPECT_EQ(MountMarks(), (std::vector<std::string>{"NetworkGameSystem.SetPuppetMounted[\"1002\",true]"})) << "the plug-in stops driving it";
    Ticks(1);
    EXPECT_TRUE(HasLog("sync: 1002 gets a fresh copy for its seat"));
    EXPECT_EQ(Respawned(), (std::vector<std::string>{"1002"}));
    Ticks(2);
    EXPECT_FALSE(SeatOfCopy("1002")) << "the stale copy is not seated";
    // The scripts' respawn request is only recorded, so the test has to play the plug-in's part.
    // Until this call the old copy still stands in the world, which is what the check above relies
    // on.
    Respawn("1002");
    // Three ticks pass with the new copy unseated and the fourth seats it, one second after it
    // appeared at 0.25 s a tick.
    Ticks(3);
    EXPECT_FALSE(SeatOfCopy("1002"));
    Ticks(1);
    std::optional<Engine::SeatTaken> seat = SeatOfCopy("1002");
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->seat, "seat_front_left");
    EXPECT_EQ(Respawned().size(), 1u) << "no second respawn";
}

TEST_F(RemoteSeats, ADirectlySeatedCopyIsLetOutAndReplacedTwoTicksLater) {
    // Both values of copy_release_direct must give the same order: out of the seat on the first
    // tick, the respawn request on the second.
    for (float releaseDirect : {1.0f, 0.0f}) {
        SCOPED_TRACE(releaseDirect);
        SetKnob("copy_mount_fresh", 0);
        SetKnob("copy_release_direct", releaseDirect);
        Recording().Clear();
        Engine::Handle<Engine::Entity> copy = SpawnCopy("1002");
        Engine::Handle<Engine::Entity> car = SpawnCar("2000");
        Line("MOUNT|1002|2000|seat_back_left|0");
        Ticks(1);
        ASSERT_TRUE(SeatOfCopy("1002"));
        // Drops the calls made while mounting, so that the logs, respawns and marks below come
        // from the unmount alone.
        Recording().Clear();
        Line("UNMOUNT|1002");
        Ticks(1);
        EXPECT_FALSE(SeatOfCopy("1002")) << "let out of its seat";
        EXPECT_TRUE(HasLog("sync: unmount 1002, respawning the copy"));
        EXPECT_TRUE(HasLog("sync: 1002 let out of its seat, the copy is replaced in 2 ticks"));
        EXPECT_TRUE(Respawned().empty()) << "not while its seat workspot may still run";
        Ticks(1);
        EXPECT_EQ(Respawned(), (std::vector<std::string>{"1002"}));
        EXPECT_EQ(MountMarks().back(), "NetworkGameSystem.SetPuppetMounted[\"1002\",false]");
        EXPECT_FALSE(CallMethod<bool>(Sync(), "IsSeated", Engine::String("1002")));
        Engine::RemoveWorldEntity(copy->entityId);
        Engine::RemoveWorldEntity(car->entityId);
    }
}

TEST_F(RemoteSeats, ASeatThatDidNotTakeIsRetriedInstantlyAfterThreeSeconds) {
    SetKnob("copydrive_ai", 1);
    Engine::SetAIMountsTake(false);
    SpawnCopy("1002");
    SpawnCar("2000");
    Line("MOUNT|1002|2000|seat_front_right|1");
    // A sync tick runs before its frame moves the time on, so the twelfth tick comes 2.75 s after
    // the first and the fourteenth, below, 3.25 s after it. The 3 s limit lies between the two
    // checks.
    Ticks(12);
    EXPECT_FALSE(HasLog("did not take"));
    // Mounts have to work again before the retry is made, or the instant mount would not take
    // either.
    Engine::SetAIMountsTake(true);
    Ticks(2);
    EXPECT_TRUE(HasLog("sync: seat of 1002 did not take, mounting instantly")) << "over 3 s";
    Ticks(1);
    std::optional<Engine::SeatTaken> seat = SeatOfCopy("1002");
    ASSERT_TRUE(seat);
}

TEST_F(RemoteSeats, AnotherSeatMovesThePlayerAndTheSameSeatChangesNothing) {
    SetKnob("copy_mount_fresh", 0);
    SpawnCopy("1002");
    SpawnCar("2000");
    Line("MOUNT|1002|2000|seat_front_right|0");
    Ticks(1);
    Recording().Clear();
    // Only the last field differs from the first line. Vehicle and seat decide whether anything
    // changes, so a new entry flag alone must cause neither a log line nor a respawn.
    Line("MOUNT|1002|2000|seat_front_right|1");
    Ticks(1);
    EXPECT_TRUE(Logs().empty()) << "the same seat";
    EXPECT_TRUE(Respawned().empty());
    Line("MOUNT|1002|2000|seat_back_right|0");
    EXPECT_TRUE(HasLog("sync: 1002 moves from seat_front_right to seat_back_right"));
    // Changing seats goes the way of an unmount: the two ticks let the copy out and ask for its
    // replacement, which Respawn then provides. The new copy takes the other seat within two more
    // ticks.
    Ticks(2);
    Respawn("1002");
    Ticks(2);
    std::optional<Engine::SeatTaken> seat = SeatOfCopy("1002");
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->seat, "seat_back_right");
}

TEST_F(RemoteSeats, AnEnteringOwnerSeatsTheCopyWithItsEntryAnimation) {
    struct Case {
        float ai;
        const char* flag;
        const char* expected;  // the log line that tells how it was seated
        bool entry;
    };
    // All four pairings of seat kind and entry flag. HasLog looks for a part of a line, so the
    // text expected in the second case would also match the first case's log; the check for ",
    // with the entry" below keeps them apart.
    for (Case c : {Case{0, "1", "sync: seat workspot of 1002 taken, 1 seat sets, with the entry", true},
                   Case{0, "0", "sync: seat workspot of 1002 taken, 1 seat sets", false},
                   Case{1, "0", "sync: 1002 put at its vehicle before the seat", false},
                   Case{1, "1", "sync: mount 1002 into 2000", true}}) {
        SCOPED_TRACE(std::string(c.flag) + (c.ai > 0 ? " AI" : " direct"));
        SetKnob("copydrive_ai", c.ai);
        SetKnob("copy_mount_fresh", 0);
        Recording().Clear();
        Engine::Handle<Engine::Entity> copy = SpawnCopy("1002");
        Engine::Handle<Engine::Entity> car = SpawnCar("2000");
        Line(std::string("MOUNT|1002|2000|seat_front_right|") + c.flag);
        Ticks(1);
        EXPECT_TRUE(HasLog(c.expected));
        EXPECT_EQ(HasLog(", with the entry"), c.entry && c.ai < 0.5f);
        // Only an AI seat without the entry moves the copy to the car first. With the entry the
        // copy has to cover the way itself, so a move would spoil the animation.
        EXPECT_EQ(HasLog("put at its vehicle"), !c.entry && c.ai > 0.5f) << "an animated AI seat walks there";
        Line("UNMOUNT|1002");
        Ticks(3);
        Engine::RemoveWorldEntity(copy->entityId);
        Engine::RemoveWorldEntity(car->entityId);
    }
}

TEST_F(RemoteSeats, AnotherVehicleReplacesThePlayersSeatRecord) {
    SetKnob("copy_mount_fresh", 0);
    SpawnCopy("1002");
    SpawnCar("2000");
    Engine::Handle<Engine::Entity> other = SpawnCar("2001", {-5, 0, 0, 1});
    Line("MOUNT|1002|2000|seat_front_right|0");
    Ticks(1);
    Line("MOUNT|1002|2001|seat_front_left|0");
    // Logged as soon as the line for the second car is read. No Respawn follows in this test: the
    // copy that already stands there takes the new seat at the next tick.
    EXPECT_TRUE(HasLog("sync: unmount 1002, respawning the copy"));
    Ticks(1);
    std::optional<Engine::SeatTaken> seat = SeatOfCopy("1002");
    ASSERT_TRUE(seat);
    EXPECT_EQ(seat->vehicle, other->entityId);
    EXPECT_EQ(seat->seat, "seat_front_left");
    // One unmount has to be enough. If the record for car 2000 had stayed beside the one for 2001,
    // IsSeated would still answer true here.
    Line("UNMOUNT|1002");
    Ticks(1);
    EXPECT_FALSE(CallMethod<bool>(Sync(), "IsSeated", Engine::String("1002"))) << "no older record left for the player";
}

TEST_F(RemoteSeats, AWreckIsLoggedOnceAndNotSeated) {
    SetKnob("copy_mount_fresh", 0);
    SpawnCopy("1002");
    Engine::Handle<Engine::Entity> car = SpawnCar("2000");
    Engine::SetVehicleDestroyed(car, true);
    Line("MOUNT|1002|2000|seat_front_left|0");
    // Four ticks give the scripts several chances to try the seat again, which is what makes the
    // count of one below meaningful.
    Ticks(4);
    EXPECT_FALSE(SeatOfCopy("1002"));
    int wrecks = 0;
    // Counts whole lines that are equal, each match adding 1. HasLog could only tell that the line
    // occurs, not that it occurs once.
    for (const std::string& line : Logs()) wrecks += line == "sync: 1002 is not seated: its vehicle 2000 is a wreck here";
    EXPECT_EQ(wrecks, 1);
}

}  // namespace
}  // namespace RemoteCopies
