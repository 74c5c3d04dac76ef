/*
 * Checks what received sync text lines do to the system's state, which native calls they cause and
 * whether they reach the scripts. Sync wraps a line as a SyncText message and Receive feeds it in.
 * The calls made on the way land in trace_ in order, so comparing the whole of trace_ also shows
 * that no other traced call was made.
 */
#include <gtest/gtest.h>

#include "plugin/core/dispatch/dispatch_test_fixture.h"

namespace {

using Vantorel::Testing::DispatchTest;

std::vector<uint8_t> Sync(std::string_view text) {
    return Vantorel::Testing::Message(Vantorel::Wire::ClientBoundKind::SyncText,
                                      {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

class SyncLinesTest : public DispatchTest {};

TEST_F(SyncLinesTest, WorldCarLinesMarkOwnerEpochsAndTrafficAndReachTheScripts) {
    auto& s = System();
    Receive({Sync("WV|42|a|b|c|traffic|e|7")});
    EXPECT_EQ(s.ownerEpochs.at(42), 7u);
    EXPECT_TRUE(s.trafficCars.contains(42));
    // The kind is field 5 and still present here, so the traffic mark goes, while the missing
    // field 7 must not reset the epoch to 0.
    Receive({Sync("WV|42|a|b|c|parked|e")});  // 7 fields: the epoch stays
    EXPECT_EQ(s.ownerEpochs.at(42), 7u);
    EXPECT_FALSE(s.trafficCars.contains(42));
    EXPECT_EQ(trace_, (std::vector<std::string>{"OnSyncPacket WV|42|a|b|c|traffic|e|7", "OnSyncPacket WV|42|a|b|c|parked|e"}));
}

TEST_F(SyncLinesTest, MountLinesMarkOnlyThePlayer) {
    Receive({Sync("MOUNT|17|900|2")});
    EXPECT_EQ(System().mountedRemotes, (std::unordered_set<uint64_t>{17}));
    Receive({Sync("UNMOUNT|17|900")});
    EXPECT_TRUE(System().mountedRemotes.empty());
    EXPECT_EQ(trace_.size(), 2u);
}

// Of the four pushes one is applied: car 43 is not the driven one, "1|2" lacks a number and is
// dropped silently, and nan makes the packet faulty, which is logged.
TEST_F(SyncLinesTest, PushesMoveOnlyTheCarDrivenLocallyAndNeverReachTheScripts) {
    PlaceRemote(42, 4200, {0, 0, 0, 1});
    PlaceRemote(43, 4300, {0, 0, 0, 1});
    System().drivenWorldCar = {4200};
    Receive({Sync("WVPUSH|43|1|2|3"), Sync("WVPUSH|42|1|2|3"), Sync("WVPUSH|42|1|2"), Sync("WVPUSH|42|1|nan|3")});
    EXPECT_EQ(trace_, std::vector<std::string>{"ApplyVehiclePush entity 4200|1,2,3,0"});
    EXPECT_TRUE(Logged("Faulty packet: SyncText"));

    trace_.clear();
    // With no car driven, a push that names car 0 must not match the empty entity id.
    System().drivenWorldCar = {0};
    Receive({Sync("WVPUSH|0|1|2|3")});
    EXPECT_TRUE(trace_.empty());
}

TEST_F(SyncLinesTest, TraversalLinesGoToTheTraversalWorkOnly) {
    Receive({Sync("TRV|17|vault|1.5")});
    EXPECT_EQ(trace_, std::vector<std::string>{"HandleTraversalLine TRV|17|vault|1.5"});
}

TEST_F(SyncLinesTest, AProfileWithTheOtherBodyRebuildsASpawnedCopy) {
    auto& s = System();
    PlaceRemote(17, 1700, {1, 1, 1, 1});
    s.remoteProfiles[17] = 'm';  // the body the copy was spawned with
    s.renderSetTimer = 3;
    Receive({Sync("PROFILE|17|m|x|W0")});
    EXPECT_EQ(s.remoteProfiles.at(17), 'm');
    EXPECT_TRUE(s.profileW0.at(17));
    EXPECT_EQ(trace_, std::vector<std::string>{"OnSyncPacket PROFILE|17|m|x|W0"});

    // W0 goes from true to false here, but the body stays 'm', so the copy is not rebuilt and the
    // timer keeps its 3.
    trace_.clear();
    Receive({Sync("PROFILE|17|m|y|W1")});
    EXPECT_FALSE(s.profileW0.at(17));
    EXPECT_EQ(trace_, std::vector<std::string>{"OnSyncPacket PROFILE|17|m|y|W1"});
    EXPECT_EQ(s.renderSetTimer, 3);

    trace_.clear();
    Receive({Sync("PROFILE|17|f|y|W0")});
    EXPECT_EQ(s.remoteProfiles.at(17), 'f');
    // The old copy is forgotten, destroyed and unregistered before the scripts get the line, so
    // they already see the player without a copy.
    EXPECT_EQ(trace_, (std::vector<std::string>{"ForgetRemoteCopy 17", "DestroyTransientEntity 1700", "RemoveRemoteEntity 17",
                                                "OnSyncPacket PROFILE|17|f|y|W0"}));
    EXPECT_FALSE(s.IsRemoteEntity({1700}));
    EXPECT_EQ(s.renderSetTimer, 0.5f);
}

TEST_F(SyncLinesTest, WithoutPlayerBodiesAProfileWithTheOtherBodyKeepsTheCopy) {
    targets_.vpuppets = false;
    auto& s = System();
    PlaceRemote(17, 1700, {1, 1, 1, 1});
    s.remoteProfiles[17] = 'm';
    s.renderSetTimer = 3;
    Receive({Sync("PROFILE|17|f|y|W0")});
    // The new body is recorded even though the copy stays.
    EXPECT_EQ(s.remoteProfiles.at(17), 'f');
    EXPECT_EQ(trace_, std::vector<std::string>{"OnSyncPacket PROFILE|17|f|y|W0"});
    EXPECT_TRUE(s.IsRemoteEntity({1700}));
    EXPECT_EQ(s.renderSetTimer, 3);
}

TEST_F(SyncLinesTest, AProfileOfAPlayerWithoutACopyOnlyRecordsTheBody) {
    System().remoteProfiles[18] = 'm';
    Receive({Sync("PROFILE|18|f|x"), Sync("PROFILE|19")});
    EXPECT_EQ(System().remoteProfiles.at(18), 'f');
    // "PROFILE|19" has no body field, so no default body may be recorded for 19.
    EXPECT_FALSE(System().remoteProfiles.contains(19));
    EXPECT_EQ(trace_, (std::vector<std::string>{"OnSyncPacket PROFILE|18|f|x", "OnSyncPacket PROFILE|19"}));
}

}  // namespace
