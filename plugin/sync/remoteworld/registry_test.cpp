/*
 * Drives the registry through the fixture's fake world: ids are announced, transform batches fed
 * in, copies placed, and the maps and recorded script calls inspected afterwards. A placed copy
 * has the entity id 5000 plus its network id, which is why 5009 and 5030 appear as literals. Most
 * cases call the functions directly on the game thread; the threaded one needs Frame to run what
 * was queued.
 */
#include "plugin/sync/remoteworld/registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "plugin/sync/copydrive/ai_command.h"
#include "plugin/sync/remoteworld/fixture.h"

namespace Vantorel {
namespace {

using Testing::RemoteWorldTest;

class RemoteRegistryTest : public RemoteWorldTest {
protected:
    static Wire::TransformEntry CarEntry(uint64_t netId, uint32_t ms, float x) {
        // A car entry is a player entry at y = 0 with the vehicle flag set, so both kinds share
        // the same defaults.
        Wire::TransformEntry e = PlayerEntry(netId, ms, x, 0);
        e.isVehicle = 1;
        return e;
    }
};

TEST_F(RemoteRegistryTest, TransformsOfUnannouncedIdsAreDropped) {
    Batch(1000, {PlayerEntry(7, 1000, 1, 2)});
    // The entry is dropped before any record is made, not stored for a later announcement.
    EXPECT_TRUE(Sync().players.empty());
    Announce(7, 0, 0);
    Batch(1050, {PlayerEntry(7, 1050, 1, 2, 3)});
    ASSERT_EQ(Sync().players.count(7), 1u);
    const RemoteEntityInfo& info = System().registry.known.at(7);
    EXPECT_EQ(info.x, 1);
    EXPECT_EQ(info.y, 2);
    EXPECT_EQ(info.z, 3);
}

TEST_F(RemoteRegistryTest, TheFirstTransformMakesARecordWithItsDefaults) {
    // The defaults are checked on a fresh record first, so that the delay of 0.1 read later is
    // known to be untouched by the batch.
    RemotePlayerRecord fresh;
    EXPECT_EQ(fresh.delay, 0.1);
    EXPECT_EQ(fresh.history.interval, 0.04);
    EXPECT_EQ(fresh.moveGait, -1);
    Announce(7, 0, 0);
    Wire::TransformEntry entry = PlayerEntry(7, 2000, 4, 5);
    entry.yaw = 30;
    entry.aimSent = 1;
    entry.aimPitch = -12;
    entry.aimYaw = 40;
    entry.crouch = 1;
    Batch(2000, {entry});
    // This reference is used again after the second batch. That holds because the player's record
    // already exists by then, so the batch adds a snapshot to it and inserts no new record.
    const RemotePlayerRecord& record = Sync().players.at(7);
    EXPECT_EQ(record.delay, 0.1);
    ASSERT_EQ(record.history.snapshots.size(), 1u);
    const PlayerSnapshot& s = record.history.snapshots.back();
    // The entry's 2000 ms arrive as 2.0 s on the server clock.
    EXPECT_DOUBLE_EQ(s.time, 2.0);
    EXPECT_EQ(s.aimPitch, -12);
    EXPECT_EQ(s.aimYaw, 40);
    EXPECT_EQ(s.crouch, 1);
    Wire::TransformEntry noAim = PlayerEntry(7, 2050, 4, 5);
    noAim.yaw = 33;
    Batch(2050, {noAim});
    EXPECT_EQ(record.history.snapshots.back().aimYaw, 33) << "without aim the body's heading stands for it";
}

TEST_F(RemoteRegistryTest, AFarCarJumpsUnlessTheSecondSchemeFollowsIt) {
    // Both rounds share one world and one call log, so each round removes its entity at the end
    // and counts teleports relative to where it began.
    for (bool v2 : {false, true}) {
        SCOPED_TRACE(v2 ? "vehicles=v2" : "defaults");
        UseOptions(v2 ? "vehicles=v2\n" : "");
        Announce(30, 0, 0);
        Place(30, {0, 0, 0, 1}, true);
        // 31 m from the copy at the origin: 961 against the limit of 900, just far enough to jump.
        Wire::TransformEntry far = CarEntry(30, 1000, 31);
        far.qx = far.qy = far.qz = far.qw = 0;  // no rotation at all
        // In the second round the log already holds the first round's teleport, so only the growth
        // counts.
        size_t before = Calls("TeleportVehicle").size();
        Batch(1000, {far});
        std::vector<std::string> jumps = Calls("TeleportVehicle");
        if (v2) {
            EXPECT_EQ(jumps.size(), before);
        } else {
            ASSERT_EQ(jumps.size(), before + 1);
            EXPECT_EQ(jumps.back(), "entity 5030|31,0,0,1|0,0,0,1") << "a null orientation goes out as none";
        }
        const RemoteVehicleState& state = Sync().vehicles.at(Engine::EntityID{5030});
        // One snapshot in both schemes: the jump clears the history before the new entry goes in,
        // and the other scheme starts from an empty one.
        EXPECT_EQ(state.history.size(), 1u);
        EXPECT_EQ(state.jumpCheck, v2);
        RemoveRemoteEntity(System(), 30);
        EXPECT_FALSE(Sync().vehicles.contains(Engine::EntityID{5030})) << "the car's history goes with its entity";
        EXPECT_FALSE(System().FindRemoteEntity(30));
    }
}

TEST_F(RemoteRegistryTest, CarsWithoutACopyOrDrivenHereIgnoreTheirTransforms) {
    Announce(31, 0, 0);
    Batch(1000, {CarEntry(31, 1000, 5)});
    EXPECT_TRUE(Sync().vehicles.empty()) << "no game entity";
    Engine::Handle<Engine::Entity> car = Place(31, {5, 0, 0, 1}, true);
    // Marks the car as driven by the local player, so the next entry must not even create a state
    // for it.
    System().drivenWorldCar = car->entityId;
    Batch(1050, {CarEntry(31, 1050, 6)});
    EXPECT_TRUE(Sync().vehicles.empty()) << "driven by the local player";
    System().drivenWorldCar = Engine::EntityID{0};
    // The same car at the same place is accepted once the mark is gone, which shows that the mark
    // alone held it back.
    Batch(1100, {CarEntry(31, 1100, 6)});
    EXPECT_EQ(Sync().vehicles.size(), 1u);
}

TEST_F(RemoteRegistryTest, ATimedMoveSlidesTheCopyTheShorterWayInATenthOfASecond) {
    Announce(8, 0, 0);
    Engine::Handle<Engine::Entity> copy = Place(8, {10, 0, 0, 1});
    // The copy starts at the yaw the move starts from, since -10 and 350 are the same heading.
    copy->SetWorldOrientation(Engine::ToQuaternion({0, 0, -10}));  // 350 degrees
    System().timedMoves[copy->entityId] = TimedMove{{10, 0, 0}, {11, 2, 0}, 350, 10, 0.1f, 0};
    std::vector<float> yaws;
    int ticks = 0;
    // The cap of 20 ticks keeps a move that never finishes from hanging the test.
    while (System().timedMoves.contains(copy->entityId) && ticks < 20) {
        UpdatePuppetInterpolation(System(), 1.0f / 60);
        yaws.push_back(Engine::QuaternionToEulerAngles(copy->WorldOrientation()).Yaw);
        ++ticks;
    }
    // Six steps of 1/60 s make 0.1 s, but the float sum may end just short of it, and then a
    // seventh tick finishes the move.
    EXPECT_GE(ticks, 6);
    EXPECT_LE(ticks, 7);
    EXPECT_NEAR(copy->WorldPosition().X, 11, 1e-4);
    EXPECT_NEAR(copy->WorldPosition().Y, 2, 1e-4);
    // The shorter way runs from 350 up to 370, read back as -10 to 10. The longer way would pass
    // through 180 and break this bound.
    for (float yaw : yaws) EXPECT_LE(std::fabs(yaw), 10.01f) << "through north, not south";
    EXPECT_EQ(Calls("TeleportPuppet").size(), static_cast<size_t>(ticks)) << "one teleport a tick";
}

TEST_F(RemoteRegistryTest, EquipmentWaitsForItsCopyAndARefusalIsTriedAgain) {
    Announce(9, 0, 0);
    // The recorded call below lists item, slot and unequip as 555, 12 and 0, so here the slot
    // stands before the item.
    Wire::ClientBound::EquipItemEntity equip{9, 12, 555, 1, 0};
    // Queued under the id the copy will get, before that copy exists.
    System().pendingEquipment[Engine::EntityID{5009}] = equip;
    ApplyRemoteEquipment(System());
    EXPECT_TRUE(Calls("ApplyRemoteEquip").empty()) << "no copy yet";
    Engine::Handle<Engine::Entity> copy = Place(9, {1, 1, 0, 1});
    // An unattached copy can be found but is refused by the script, which is a different wait from
    // having no copy at all.
    copy->attachState = 0;
    ApplyRemoteEquipment(System());
    EXPECT_EQ(System().pendingEquipment.size(), 1u) << "the scripts refused: not attached yet";
    copy->attachState = Engine::Entity::kAttached;
    ApplyRemoteEquipment(System());
    EXPECT_TRUE(System().pendingEquipment.empty());
    EXPECT_EQ(Calls("ApplyRemoteEquip").back(), "entity 5009|555|12|0");

    // With the script gone nothing can set the applied flag, so the equip stays queued just as
    // after a refusal.
    ASSERT_TRUE(scripts_.Remove("ApplyRemoteEquip"));
    System().pendingEquipment[copy->entityId] = equip;
    ApplyRemoteEquipment(System());
    EXPECT_EQ(System().pendingEquipment.size(), 1u) << "missing scripts count as not done";
    // Changes the waiting request in place; the same failing call now ends it.
    System().pendingEquipment[copy->entityId].unequip = 1;
    ApplyRemoteEquipment(System());
    EXPECT_TRUE(System().pendingEquipment.empty()) << "an unequip is not retried";
}

TEST_F(RemoteRegistryTest, HoldsAreCappedAndNeedAnEntityAndATime) {
    struct Case {
        uint64_t entity;
        float seconds;
        std::optional<float> held;
    };
    // In order: 5 s capped to 3, 1.5 s kept, then no hold for zero time, for an empty entity and
    // for NaN, which fails every ordered comparison.
    const Case cases[] = {{70, 5, 3}, {71, 1.5f, 1.5f}, {72, 0, std::nullopt}, {0, 2, std::nullopt}, {73, NAN, std::nullopt}};
    for (const Case& c : cases) {
        HoldCopyAction(System(), Engine::EntityID{c.entity}, c.seconds);
        auto found = System().copyActionHold.find(Engine::EntityID{c.entity});
        EXPECT_EQ(found != System().copyActionHold.end(), c.held.has_value()) << c.entity;
        // The second condition keeps a failed expectation above from turning into a read past the
        // end of the map.
        if (c.held && found != System().copyActionHold.end()) {
            EXPECT_EQ(found->second, *c.held);
        }
    }
}

TEST_F(RemoteRegistryTest, DownAndMountedMarksStopTimedMovesAndAnUpCopyIsRespawned) {
    Announce(10, 0, 0);
    Engine::Handle<Engine::Entity> copy = Place(10, {1, 1, 0, 1});
    SetPuppetDown(System(), "10", false);
    EXPECT_TRUE(System().respawnList.empty()) << "it was not down";
    // An empty move serves only as a marker; no tick runs here, so nothing but the mark under test
    // can remove it.
    System().timedMoves[copy->entityId] = TimedMove{};
    SetPuppetDown(System(), "10", true);
    EXPECT_FALSE(System().timedMoves.contains(copy->entityId));
    SetPuppetDown(System(), "10", false);
    EXPECT_EQ(System().respawnList, std::vector<uint64_t>{10});

    // The player's record exists only after a first transform, and the mount code resets the flag
    // only in an existing record.
    Batch(1000, {PlayerEntry(10, 1000, 1, 1)});
    Sync().players.at(10).mountedPosValid = true;
    System().timedMoves[copy->entityId] = TimedMove{};
    SetPuppetMounted(System(), "10", true);
    EXPECT_FALSE(Sync().players.at(10).mountedPosValid);
    EXPECT_FALSE(System().timedMoves.contains(copy->entityId));
    EXPECT_EQ(System().mountedPuppets.count(10), 1u);
    SetPuppetMounted(System(), "10", false);
    EXPECT_EQ(System().mountedPuppets.count(10), 0u);
}

TEST_F(RemoteRegistryTest, ARespawnTakesOnlyTheCopyAndArmsTheRenderSet) {
    Announce(11, 0, 0);
    Batch(1000, {PlayerEntry(11, 1000, 1, 1)});
    Engine::Handle<Engine::Entity> copy = Place(11, {1, 1, 0, 1});
    System().crouchSent[11] = 1;
    // Zeroed so that the 0.5 found afterwards can only come from the respawn.
    System().renderSetTimer = 0;
    RespawnRemote(System(), "11");
    EXPECT_FALSE(Engine::FindWorldEntity(copy->entityId)) << "deleted by the scripts";
    EXPECT_FALSE(System().registry.byNetId.contains(11));
    EXPECT_FALSE(System().IsRemoteEntity(copy->entityId));
    EXPECT_FALSE(System().crouchSent.contains(11));
    EXPECT_EQ(System().renderSetTimer, 0.5f);
    // The announcement must outlive the copy, or the render set would have nothing to spawn again.
    EXPECT_TRUE(System().registry.known.contains(11));
    EXPECT_EQ(Sync().players.at(11).history.snapshots.size(), 1u) << "the history stays";
    EXPECT_TRUE(Logged("Remote puppet 11 respawned after leaving a seat"));
    // The first respawn removed the entity from byNetId, so this call returns before reaching the
    // script and the count below stays at one.
    RespawnRemote(System(), "11");  // no copy: nothing
    EXPECT_EQ(Calls("DestroyTransientEntity").size(), 1u);
}

TEST_F(RemoteRegistryTest, NativesCalledElsewhereRunInTheNextTick) {
    Announce(12, 0, 0);
    Engine::Handle<Engine::Entity> copy = Place(12, {1, 1, 0, 1});
    bool knownElsewhere = false, unknownElsewhere = false;
    std::thread([&] {
        knownElsewhere = IsRemoteKnown(System(), "12");
        unknownElsewhere = IsRemoteKnown(System(), "99");
        HoldCopyAction(System(), copy->entityId, 2);
        SetPuppetDown(System(), "12", true);
        // Joined before anything is checked, so the checks below do not race with the calls; what
        // they find unchanged is still waiting in the queue.
        SetPuppetMounted(System(), "12", true);
    }).join();
    EXPECT_TRUE(knownElsewhere);
    EXPECT_TRUE(unknownElsewhere) << "off the game thread the answer is keep";
    EXPECT_FALSE(IsRemoteKnown(System(), "99"));
    EXPECT_TRUE(IsRemoteKnown(System(), "12"));
    EXPECT_TRUE(System().copyActionHold.empty());
    EXPECT_TRUE(System().downedPuppets.empty());
    EXPECT_TRUE(System().registry.byNetId.contains(12));
    // Runs the queued calls on the game thread, where each goes through its full body.
    Frame(1.0f / 60);
    EXPECT_EQ(System().copyActionHold.at(copy->entityId), 2);
    EXPECT_TRUE(System().downedPuppets.contains(12));
    EXPECT_TRUE(System().mountedPuppets.contains(12));
    std::thread([&] { RespawnRemote(System(), "12"); }).join();
    EXPECT_TRUE(Engine::FindWorldEntity(copy->entityId));
    Frame(1.0f / 60);
    EXPECT_FALSE(Engine::FindWorldEntity(copy->entityId)) << "respawned";
}

TEST_F(RemoteRegistryTest, AMissingCopyIsReportedWhenTeleported) {
    // Called with no entity, as the tick step does when a timed move's copy is missing: the result
    // is a log line, not a crash.
    TeleportRemotePuppet(System(), nullptr, {1, 2, 3, 1}, 0);
    EXPECT_TRUE(Logged("Cannot SetEntityPosition, because the entity hasn't been found"));
    Engine::Handle<Engine::Entity> copy = Place(13, {0, 0, 0, 1});
    // Without the script the position has to be set by another route, which the last check
    // confirms.
    ASSERT_TRUE(scripts_.Remove("TeleportPuppet"));
    TeleportRemotePuppet(System(), copy.Get(), {1, 2, 3, 1}, 90);
    EXPECT_EQ(copy->WorldPosition(), (Engine::Vector4{1, 2, 3, 1})) << "the facility still places it";
}

}  // namespace
}  // namespace Vantorel
