/*
 * Feeds encoded server messages through Receive and checks what dispatch did with them. Small
 * builders turn field values into message bytes; Receive delivers the bytes and then polls, so the
 * effects can be checked as soon as it returns. Results show in three places: the trace, where
 * hand-overs to the recorder and script calls share one order, the state held by System(), and the
 * log. The trace grows until a test clears it, so an expectation after a second Receive also
 * covers the first. Remote copies must be placed before a message that is meant to find them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugin/core/dispatch/dispatch_test_fixture.h"

namespace {

using Vantorel::Testing::DispatchTest;
using Vantorel::Testing::Message;
using Kind = Vantorel::Wire::ClientBoundKind;

// Builds a message body field by field. The put methods return the object itself, so a chain on a
// temporary works; the order of the calls is the order of the bytes, and nothing checks it against
// the message kind.
class Payload {
public:
    Payload& U8(uint8_t v) { return w_.PutU8(v), *this; }
    Payload& U32(uint32_t v) { return w_.PutU32(v), *this; }
    Payload& U64(uint64_t v) { return w_.PutU64(v), *this; }
    Payload& F32(float v) { return w_.PutF32(v), *this; }
    Payload& F32s(std::initializer_list<float> values) {
        for (float v : values) w_.PutF32(v);
        return *this;
    }
    Payload& Zeros(size_t n) {
        for (size_t i = 0; i < n; ++i) w_.PutU8(0);
        return *this;
    }
    // Ends the chain: takes the collected bytes out of the writer and lets Message combine them
    // with the kind.
    std::vector<uint8_t> As(Kind kind) {
        std::vector<uint8_t> bytes = w_.Take();
        return Message(kind, bytes);
    }

private:
    Vantorel::Wire::ByteWriter w_;
};

// 8 + 8 + 3 * 4 = 28 bytes. The dropped-message test sends 27, one byte short; the lengths it uses
// for teleport, destroy, equip, vehicle, shot and health messages are likewise one below what
// these builders produce.
std::vector<uint8_t> Spawn(uint64_t netId, uint64_t record, float x, float y, float z) {
    return Payload().U64(netId).U64(record).F32s({x, y, z}).As(Kind::SpawnEntity);
}
std::vector<uint8_t> Teleport(uint64_t netId, float x, float y, float z, float yaw) {
    return Payload().U64(netId).F32s({x, y, z, yaw}).As(Kind::TeleportEntity);
}
std::vector<uint8_t> Destroy(uint64_t netId) { return Payload().U64(netId).As(Kind::DestroyEntity); }
std::vector<uint8_t> Equip(uint64_t netId, uint64_t slot, uint64_t item, bool unequip) {
    return Payload().U64(netId).U64(slot).U64(item).U8(1).U8(unequip).As(Kind::EquipItemEntity);
}
// The last four floats are the orientation, a turn about Z of unit length: 0.36 + 0.64 = 1.
std::vector<uint8_t> MoveVehicle(uint64_t netId, float x, float y, float z) {
    return Payload().U64(netId).F32s({x, y, z, 0, 0, 0.6f, 0.8f}).As(Kind::VehicleTransformEntity);
}
std::vector<uint8_t> Shoot(uint64_t netId) { return Payload().U64(netId).Zeros(32).As(Kind::EntityShoot); }
std::vector<uint8_t> Health(uint64_t netId, float health, bool dead) {
    return Payload().U64(netId).F32s({health, 100}).U8(dead).As(Kind::EntityHealth);
}
// The text is the whole body, without a length prefix or a terminating zero, so an empty text
// gives an empty body.
std::vector<uint8_t> Text(Kind kind, std::string_view text) {
    return Message(kind, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}
std::vector<uint8_t> Sync(std::string_view text) { return Text(Kind::SyncText, text); }
std::vector<uint8_t> Character(std::string_view text) { return Text(Kind::CharacterText, text); }

// One batch entry of a walking player at (x, y, 0) metres.
void PutEntry(Payload& p, uint32_t netId, int32_t xCm, int32_t yCm) {
    // Positions travel as whole centimetres. The cast keeps the bits of a negative value, so -200
    // goes out as a large unsigned number and is expected back as -2 metres. An entry takes 25
    // bytes: five 32-bit fields and five single bytes.
    p.U32(netId).U32(1000).U32(static_cast<uint32_t>(xCm)).U32(static_cast<uint32_t>(yCm)).U32(0);
    p.U8(0).U8(0).U8(0).U8(50).U8(0);  // yaw, interval 50 ms, flags
}

// Covers bodies that are too short, bodies of full length with a number that is not finite, and
// empty ones that are dropped without a log line. Each is followed by a good message, which shows
// that a bad one does not stop the queue.
TEST_F(DispatchTest, MessagesThatCannotBeCarriedOutAreDroppedAndTheNextIsHandled) {
    struct Case {
        std::vector<uint8_t> message;
        std::string logged;  // empty: nothing logged
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0, 1, 0}, "Faulty packet"},
        {Payload().Zeros(4).As(Kind::AuthResultClientBound), "Faulty packet: AuthResultClientBound"},
        {Payload().Zeros(27).As(Kind::SpawnEntity), "Faulty packet: SpawnEntity"},
        {Payload().Zeros(23).As(Kind::TeleportEntity), "Faulty packet: TeleportEntity"},
        {Payload().Zeros(7).As(Kind::DestroyEntity), "Faulty packet: DestroyEntity"},
        {Payload().Zeros(25).As(Kind::EquipItemEntity), "Faulty packet: EquipItemEntity"},
        {Payload().Zeros(35).As(Kind::VehicleTransformEntity), "Faulty packet: VehicleTransformEntity"},
        {Payload().Zeros(39).As(Kind::EntityShoot), "Faulty packet: EntityShoot"},
        {Payload().Zeros(16).As(Kind::EntityHealth), "Faulty packet: EntityHealth"},
        {Payload().Zeros(13).As(Kind::LocalPlayerHealth), "Faulty packet: LocalPlayerHealth"},
        {Payload().Zeros(3).As(Kind::EntityTransformBatch), "Faulty packet: EntityTransformBatch"},
        {Teleport(5, 1, nan, 0, 0), "Faulty packet: TeleportEntity"},
        {Spawn(5, 1, 0, 0, std::numeric_limits<float>::infinity()), "Faulty packet: SpawnEntity"},
        {Character(""), ""},
        {Sync(""), ""},
        {Payload().Zeros(10).As(Kind::VoiceFrame), ""},
        {Payload().As(Kind::PackageData), ""},
        {Payload().As(Kind::ScriptEvent), ""},
    };
    for (const Case& c : cases) {
        trace_.clear();
        // The log is not cleared between cases, so only the lines added after this count belong to
        // the current one.
        size_t linesBefore = LogLines().size();
        Receive({c.message, Character("NEXT|1")});
        std::vector<std::string> lines = LogLines();
        std::vector<std::string> added(lines.begin() + static_cast<long>(linesBefore), lines.end());
        // Comparing whole lists also catches a second log line, or any line at all where the case
        // expects silence.
        EXPECT_EQ(added, c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged})
            << c.logged;
        EXPECT_EQ(trace_, std::vector<std::string>{"OnCharacterPacket NEXT|1"}) << c.logged;
    }
    // The spawn with an infinite coordinate names entity 5 and has the right length; it must be
    // refused before anything is recorded.
    EXPECT_TRUE(System().registry.known.empty());
}

TEST_F(DispatchTest, KindsAboveTheLastArePrintedAndDropped) {
    // The type goes to standard output and not to the log, so capturing has to start before the
    // message is carried out.
    testing::internal::CaptureStdout();
    Receive({Payload().Zeros(8).As(static_cast<Kind>(15)), Character("NEXT|1")});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Message Type: 15\n");
    EXPECT_EQ(trace_, std::vector<std::string>{"OnCharacterPacket NEXT|1"});
}

TEST_F(DispatchTest, SpawnsRecordTheEntityAndArmARenderSetPass) {
    Receive({Spawn(7, 0xabc, 1, 2, 3)});
    const Vantorel::RemoteEntityInfo& info = System().registry.known.at(7);
    EXPECT_EQ(info.record, 0xabcu);
    EXPECT_EQ((std::vector<float>{info.x, info.y, info.z}), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(System().renderSetTimer, 0.5f);

    // A second spawn keeps what the registry learnt since.
    System().registry.known.at(7).armed = 1;
    // The record changes from 0xabc to 0xdef while armed stays 1: a repeated spawn may update its
    // own fields but must not replace the whole entry.
    Receive({Spawn(7, 0xdef, 4, 5, 6)});
    EXPECT_EQ(System().registry.known.at(7).armed, 1);
    EXPECT_EQ(System().registry.known.at(7).record, 0xdefu);
}

TEST_F(DispatchTest, TeleportsMoveKnownCopiesOverATenthOfASecond) {
    // Sine and cosine of 45 degrees. A quaternion holds half the angle, so (0, 0, h, h) is a yaw
    // of 90 degrees.
    const float h = 0.70710678f;
    PlaceRemote(5, 500, {10, 20, 1, 1}, {0, 0, h, h});  // facing 90 degrees
    Receive({Teleport(5, 12, 20, 1, 180)});
    const Vantorel::TimedMove& move = System().timedMoves.at({500});
    EXPECT_EQ((std::vector<float>{move.from.x, move.from.y, move.from.z}), (std::vector<float>{10, 20, 1}));
    EXPECT_EQ((std::vector<float>{move.to.x, move.to.y, move.to.z}), (std::vector<float>{12, 20, 1}));
    // The starting yaw is worked out from the quaternion and needs a tolerance; the target yaw
    // comes straight from the message and is compared exactly.
    EXPECT_NEAR(move.fromYaw, 90, 0.05);
    EXPECT_EQ(move.toYaw, 180);
    EXPECT_EQ(move.duration, 0.1f);
    EXPECT_EQ(move.elapsed, 0);
    // The teleport only stores a move for later; neither the recorder nor the scripts are called
    // at this point.
    EXPECT_TRUE(trace_.empty());
}

TEST_F(DispatchTest, ATeleportStopsTheAICommandDrivingTheCopy) {
    PlaceRemote(5, 500, {10, 20, 1, 1});
    // Any world entity will do as the command here, since the test only needs a handle that the
    // trace can print as "entity 900".
    Engine::Handle<Engine::Entity> command = Engine::AddWorldEntity({900}, {0, 0, 0, 1});
    System().aiCommands[{500}] = command;
    Receive({Teleport(5, 11, 20, 1, 0)});
    EXPECT_EQ(trace_, std::vector<std::string>{"StopAICommand entity 500|entity 900"});
    EXPECT_TRUE(System().timedMoves.contains({500}));
}

TEST_F(DispatchTest, ACopyFreshlySpawnedAtTheOriginIsTeleportedAtOnce) {
    PlaceRemote(5, 500, {0, 0, 0, 1});
    Receive({Teleport(5, 3, 4, 5, 45)});
    // The message carries x, y, z and yaw; the 1 between 5 and 45 is the W that dispatch adds to
    // the position.
    EXPECT_EQ(trace_, std::vector<std::string>{"TeleportRemotePuppet 500|3,4,5,1,45"});
    EXPECT_TRUE(System().timedMoves.empty());
    EXPECT_TRUE(Logged("Server Bug: Teleport Entity without the teleport flag for a fresh spawned entity"));
}

TEST_F(DispatchTest, TeleportsOfUnknownOrVanishedEntitiesChangeNothing) {
    RegisterRemote(6, 600);  // its game entity is gone
    // The two fail at different stages: 99 is not in the registry, while 6 is found there but its
    // entity 600 is not in the world. The logged map size of 1 counts entity 6.
    Receive({Teleport(99, 1, 1, 1, 0), Teleport(6, 1, 1, 1, 0)});
    EXPECT_TRUE(Logged("Entity Teleport packet for unknown networkedEntityId 99. Map size 1"));
    EXPECT_TRUE(Logged("Failed to get the entity (600) by id"));
    EXPECT_TRUE(Logged("Skipping TeleportEntity"));
    EXPECT_TRUE(System().timedMoves.empty());
    EXPECT_TRUE(trace_.empty());
}

TEST_F(DispatchTest, DestroyForgetsTheRemoteEverywhereAndRemovesItsCopy) {
    auto& s = System();
    PlaceRemote(5, 500, {1, 1, 1, 1});
    s.registry.known[5] = {};
    s.mountedPuppets[5] = 1;
    s.mountedRemotes.insert(5);
    s.downedPuppets.insert(5);
    s.remoteProfiles[5] = 'f';
    s.trafficCars.insert(5);
    s.crouchSent[5] = 1;
    s.ownerEpochs[5] = 3;
    s.timedMoves[{500}] = {};
    // A second known entity, to show that destroying 5 clears only what is kept under 5.
    s.registry.known[6] = {};
    Receive({Destroy(5)});
    // The order matters to this check: the copy is forgotten first, then the scripts destroy the
    // game entity, and the remote entity is removed last.
    EXPECT_EQ(trace_, (std::vector<std::string>{"ForgetRemoteCopy 5", "DestroyTransientEntity 500", "RemoveRemoteEntity 5"}));
    EXPECT_FALSE(s.registry.known.contains(5));
    EXPECT_TRUE(s.registry.known.contains(6));
    EXPECT_TRUE(s.mountedPuppets.empty() && s.mountedRemotes.empty() && s.downedPuppets.empty());
    EXPECT_TRUE(s.remoteProfiles.empty() && s.trafficCars.empty() && s.crouchSent.empty() && s.ownerEpochs.empty());
    EXPECT_FALSE(s.IsRemoteEntity({500}));
    EXPECT_TRUE(s.timedMoves.empty());

    // Known only: nothing to remove from the world.
    trace_.clear();
    Receive({Destroy(6)});
    EXPECT_FALSE(s.registry.known.contains(6));
    EXPECT_TRUE(trace_.empty());
}

TEST_F(DispatchTest, EquipmentIsRecordedAndQueuedForTheCopy) {
    auto& s = System();
    PlaceRemote(5, 500, {1, 1, 1, 1});
    s.registry.known[5] = {};
    s.sessionTime = 12.5;
    // One message is kept in two places: under the network id in the registry, and under the
    // entity id as pending work for the copy that exists now.
    Receive({Equip(5, 0x51, 0x17, false)});
    EXPECT_EQ(s.registry.known.at(5).armed, 1);
    EXPECT_EQ(s.registry.known.at(5).equipTime, 12.5);
    EXPECT_EQ(s.registry.known.at(5).equipment.item, 0x17u);
    EXPECT_EQ(s.pendingEquipment.at({500}).slot, 0x51u);

    // The unequip replaces the equip still pending for entity 500. Entity 77 is unknown, and
    // handling its message must not create a registry entry as a side effect.
    Receive({Equip(5, 0x51, 0x17, true), Equip(77, 1, 2, false)});
    EXPECT_EQ(s.registry.known.at(5).armed, 0);
    EXPECT_TRUE(s.pendingEquipment.at({500}).unequip);
    EXPECT_FALSE(s.registry.known.contains(77));
}

TEST_F(DispatchTest, VehiclesJumpWhenFurtherThanThirtyMetresAndGlideOtherwise) {
    auto& s = System();
    PlaceRemote(8, 800, {100, 0, 0, 1});
    Receive({MoveVehicle(8, 129, 0, 0)});
    ASSERT_TRUE(s.vehicleMoves.contains({800}));
    // This reference is valid only while the map entry exists. The jump below erases the entry, so
    // the checks through it have to come first.
    const Vantorel::VehicleTimedMove& move = s.vehicleMoves.at({800});
    EXPECT_EQ(move.from.x, 100);
    EXPECT_EQ(move.to.x, 129);
    EXPECT_EQ(move.fromOrientation.w, 1);
    EXPECT_EQ(move.toOrientation.z, 0.6f);
    EXPECT_EQ(move.duration, 0.1f);
    EXPECT_TRUE(trace_.empty());

    // 31 metres along Y from the placed position, just over the limit, where the first move
    // covered 29. The stored glide must go as well, or it would pull the vehicle away from where
    // it jumped.
    Receive({MoveVehicle(8, 100, 31, 0)});
    EXPECT_FALSE(s.vehicleMoves.contains({800}));
    EXPECT_EQ(trace_, std::vector<std::string>{"TeleportVehicle entity 800|100,31,0,1|0,0,0.6,0.8"});
}

TEST_F(DispatchTest, ShotsOfResolvedShootersReachTheScripts) {
    PlaceRemote(5, 500, {1, 1, 1, 1});
    // Shooter 6 has no entry in the registry, so its shot leaves no trace.
    Receive({Shoot(5), Shoot(6)});
    EXPECT_EQ(trace_, std::vector<std::string>{"RemoteShoot entity 500"});
}

TEST_F(DispatchTest, HealthKeepsTheDownedAndRespawnLists) {
    auto& s = System();
    PlaceRemote(5, 500, {1, 1, 1, 1});
    s.timedMoves[{500}] = {};
    // Going down also discards the stored move, so the body is not moved on towards an older
    // target.
    Receive({Health(5, 0, true)});
    EXPECT_TRUE(s.downedPuppets.contains(5));
    EXPECT_TRUE(s.timedMoves.empty());
    // Only the first message finds 5 in the downed list and adds it to the respawn list. The
    // second is an ordinary health change, yet both values still reach the scripts.
    Receive({Health(5, 100, false), Health(5, 90, false)});
    EXPECT_FALSE(s.downedPuppets.contains(5));
    EXPECT_EQ(s.respawnList, std::vector<uint64_t>{5});  // once: only getting up respawns
    EXPECT_EQ(trace_, (std::vector<std::string>{"ApplyRemoteHealth entity 500|0|100|1", "ApplyRemoteHealth entity 500|100|100|0",
                                                "ApplyRemoteHealth entity 500|90|100|0"}));
}

TEST_F(DispatchTest, LocalHealthIsLoggedAndHandedToTheScripts) {
    // The fields are health, maximum, damage, then the dead and respawned flags: 14 bytes in all.
    Receive({Payload().F32s({40, 100, 15.5f}).U8(0).U8(1).As(Kind::LocalPlayerHealth)});
    EXPECT_TRUE(Logged("Health 40.000000/100.000000 (damage 15.500000, dead 0, respawned 1)"));
    EXPECT_EQ(trace_, std::vector<std::string>{"ApplyLocalHealth 40|100|15.5|0|1"});
}

TEST_F(DispatchTest, BatchesSetTheTimeBaseFirstThenApplyEachEntry) {
    Payload batch;
    // The header is the time stamp and the number of entries that follow.
    batch.U32(123456).U8(2);
    PutEntry(batch, 5, 150, -200);
    PutEntry(batch, 6, 0, 1);
    Receive({batch.As(Kind::EntityTransformBatch)});
    EXPECT_EQ(trace_, (std::vector<std::string>{"UpdateBatchTimeBase 123456", "ApplyTransformEntry 5|1.5,-2,0",
                                                "ApplyTransformEntry 6|0,0.01,0"}));

    // Cut short in its last entry: the stamp still counts, no entry applies.
    trace_.clear();
    Payload cut;
    cut.U32(7).U8(2);
    PutEntry(cut, 5, 0, 0);
    PutEntry(cut, 6, 0, 0);
    std::vector<uint8_t> message = cut.As(Kind::EntityTransformBatch);
    // The full message has 5 + 2 * 25 = 55 bytes and now 54. Entry 5 is still complete but is not
    // applied either, so a batch counts as a whole or not at all, apart from its stamp.
    message.pop_back();
    Receive({message});
    EXPECT_EQ(trace_, std::vector<std::string>{"UpdateBatchTimeBase 7"});
    EXPECT_TRUE(Logged("Faulty packet: EntityTransformBatch"));
}

TEST_F(DispatchTest, VoicePackagesAndScriptEventsGoToTheirOwners) {
    // Speaker, flags and sequence take 10 bytes, and the remaining 3 are the sound data, which is
    // why the trace ends in 3. A frame of just those 10 bytes is dropped in the first test.
    Receive({Payload().U64(5).U8(2).U8(9).Zeros(3).As(Kind::VoiceFrame), Payload().Zeros(17).As(Kind::PackageData),
             Payload().Zeros(4).As(Kind::ScriptEvent)});
    EXPECT_EQ(trace_, (std::vector<std::string>{"ReceiveVoice 5|2|9|3", "ReceivePackageData 17", "ReceiveScriptEvent 4"}));
}

TEST_F(DispatchTest, CharacterLinesReachThePluginsOwnFeaturesOrTheScripts) {
    struct Case {
        std::string line;
        std::vector<std::string> trace;
    };
    // A UI line splits at its first two bars only, so later bars stay in the payload, and a
    // missing payload becomes null. The screenshot tag loses its path parts: "../door" becomes
    // "door". A NaN interval is refused, while an empty one reads as 0.
    const Case cases[] = {
        {"KICK|Banned", {"OnCharacterPacket KICK|Banned"}},
        {"UI|chat|{\"a\":1}|x", {"EmitPageEvent chat|{\"a\":1}|x"}},
        {"UI|hud", {"EmitPageEvent hud|null"}},
        {"SHOT|../door", {"RequestScreenshot door"}},
        {"SHOTS|", {"StartScreenshotSeries 0|"}},
        {"SHOTS|2|walk", {"StartScreenshotSeries 2|walk"}},
        {"SHOTS|nan|walk", {}},
        {"WATCH|", {}},
        {"OBSERVE|9", {}},
        {"INV|list", {"OnCharacterPacket INV|list"}},
    };
    for (const Case& c : cases) {
        trace_.clear();
        Receive({Character(c.line)});
        EXPECT_EQ(trace_, c.trace) << c.line;
    }
    // The kick text is kept in addition to the script call, so native code can use it later. The
    // fault expected below comes from the NaN interval.
    EXPECT_EQ(System().kickText, "Banned");
    EXPECT_EQ(System().debugViews.observeTarget, 9u);
    EXPECT_TRUE(Logged("Faulty packet: CharacterText"));
}

TEST_F(DispatchTest, WatchNeedsASeventhCharacterOtherThanZero) {
    const std::pair<const char*, bool> cases[] = {{"WATCH|", false}, {"WATCH|1", true}, {"WATCH|0", false}, {"WATCH|01", false}};
    for (auto [line, on] : cases) {
        // Starting from the opposite value proves that the line itself set the switch, also where
        // the expected result is off.
        System().debugViews.watchOn = !on;
        Receive({Character(line)});
        EXPECT_EQ(System().debugViews.watchOn, on) << line;
    }
}

TEST_F(DispatchTest, ObserveTakesALastPositionOnlyFromSixFields) {
    // Six fields counting the command: OBSERVE, 9, p, 1, 2, 3. The last three become the position,
    // with W set to 1.
    Receive({Character("OBSERVE|9|p|1|2|3")});
    EXPECT_TRUE(System().debugViews.lastPositionKnown);
    EXPECT_EQ(System().debugViews.lastTargetPosition, (Engine::Vector4{1, 2, 3, 1}));
    // With three fields the target changes and the position remembered for the previous target is
    // no longer valid.
    Receive({Character("OBSERVE|4|p")});
    EXPECT_EQ(System().debugViews.observeTarget, 4u);
    EXPECT_FALSE(System().debugViews.lastPositionKnown);
    // The infinite coordinate is found before anything is stored, so the target is still 4 and not
    // 8.
    Receive({Character("OBSERVE|8|p|1|inf|3")});
    EXPECT_EQ(System().debugViews.observeTarget, 4u);  // dropped whole
}

TEST_F(DispatchTest, ControlCharactersOfAKickNeverReachTheLog) {
    Receive({Character("KICK|bye\n[error] forged")});
    // kickText holds the raw text with its line break. Without the filter the log would show
    // "[error] forged" as a line of its own.
    System().FatalDisconnect(System().kickText);
    EXPECT_TRUE(Logged("Fatal disconnect: bye[error] forged"));
    EXPECT_EQ(System().fatal.reason, "bye\n[error] forged");  // the exit record keeps the server's words
}

}  // namespace
