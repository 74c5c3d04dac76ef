// Remote players' poses on their copies: "EMOTE|netId|id" holds the copy, spawns the pose's device
// at it and puts it into the device's workspot; an empty id ends the pose and lets the copy go.
// Fresh plays start on the respawned copy only, seated copies end their pose, and devices that
// never come are given up.
#include "tests/thirdperson/emote_fixture.h"

namespace ThirdPerson {
namespace {

// Each test starts with the copy of player 77 standing at (4, 2, 0), unseated, and with an empty
// recording, so what Holds and Logs return comes from the test's own packets and not from spawning
// the copy.
class RemoteEmotes : public EmoteScripts {
protected:
    void SetUp() override {
        EmoteScripts::SetUp();
        Program("TestCopySeated", ScriptVM::Answer::Value(false));
        SetKnob("copydrive_ai", 1);  // no fresh copies unless a test says so
        copy_ = SpawnCopy("77", {4, 2, 0, 1});
        Recording().Clear();
    }

    // The pose runs on the copy: one device at it, the copy in that device's workspot.
    void ExpectPosing(const Engine::Handle<Engine::Entity>& copy) {
        // A failed ASSERT leaves only this helper, not the test that called it; its use here is to
        // keep devices[0] from being read when there is no device.
        std::vector<Engine::Handle<Engine::Entity>> devices = Devices();
        ASSERT_EQ(devices.size(), 1u);
        // HeldBy gives the hash of the device whose workspot has the entity, and 0 when no
        // workspot has it, so this ties the copy to this very device.
        EXPECT_EQ(HeldBy(copy->entityId), devices[0]->entityId.hash);
        EXPECT_NEAR(devices[0]->WorldPosition().X, 4, 1e-4);
        EXPECT_NEAR(devices[0]->WorldPosition().Y, 2, 1e-4);
    }

    Engine::Handle<Engine::Entity> copy_;
};

TEST_F(RemoteEmotes, ThePoseStartsOnceAndAnEmptyIdEndsItAndLetsTheCopyGo) {
    EXPECT_TRUE(Packet("EMOTE|77|dance"));
    Ticks(4);
    ExpectPosing(copy_);
    // The same pose sent again while it runs must not restart it: the log below still counts one
    // start.
    EXPECT_TRUE(Packet("EMOTE|77|dance"));
    Ticks(3);
    ExpectPosing(copy_);
    std::vector<std::string> logs = Logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "[emote] playing dance on 77"), 1) << "played once";
    // Only the first and the last hold are compared, since the hold may be sent more than once
    // while the pose gets going.
    EXPECT_EQ(Holds().front(), "77 on");
    EXPECT_EQ(Holds().back(), "77 on");

    EXPECT_TRUE(Packet("EMOTE|77|"));
    // The test runs no tick between the packet and these checks, so the hold, the device and the
    // workspot have to be cleared while the packet is handled.
    EXPECT_EQ(Holds().back(), "77 off");
    EXPECT_TRUE(Devices().empty());
    EXPECT_EQ(HeldBy(copy_->entityId), 0u);
    EXPECT_FALSE(PlayOf("77"));
    EXPECT_TRUE(CallsOf("NetworkGameSystem.RespawnRemote").empty()) << "no fresh copy without the option";
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteEmotes, AnotherPoseReplacesTheRunningOneAndTextsThatAreNoPoseChangeNothing) {
    Packet("EMOTE|77|dance");
    Ticks(4);
    // Kept so that the checks below can tell the same running device from a new one playing the
    // same pose.
    uint64_t dance = Devices().at(0)->entityId.hash;
    // In order: an unknown pose, an empty net id, a missing second separator, a net id with no
    // copy here, and a move reported for another player. The dance on 77 has to outlast them all.
    const char* nothing[] = {"EMOTE|77|nosuch", "EMOTE||sit", "EMOTE|77", "EMOTE|double|sit", "EMOTEMOVED|88"};
    for (const char* text : nothing) {
        Recording().Clear();
        Packet(text);
        Ticks(2);
        EXPECT_TRUE(Holds().empty()) << text;
        ASSERT_EQ(Devices().size(), 1u) << text;
        EXPECT_EQ(HeldBy(copy_->entityId), dance) << text;
    }
    Packet("EMOTE|77|sit");
    Ticks(4);
    ExpectPosing(copy_);
    EXPECT_NE(HeldBy(copy_->entityId), dance);
    // The same message with this copy's own net id does end the pose, just as an empty pose id
    // would.
    Packet("EMOTEMOVED|77");
    EXPECT_TRUE(Devices().empty());
    EXPECT_EQ(Holds().back(), "77 off");
    // The word merely begins like EMOTE, so it must be left unhandled, which Packet reports as
    // false.
    EXPECT_FALSE(Packet("EMOTES|1"));
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteEmotes, ACopySeatedInAVehicleEndsItsPoseAndIsNotLetGo) {
    Packet("EMOTE|77|dance");
    Ticks(4);
    ExpectPosing(copy_);
    Recording().Clear();
    // The answer changes in the middle of the pose, and a single tick has to notice it. The
    // recording was cleared just before, so an empty Holds means that no "77 off" was sent.
    Program("TestCopySeated", ScriptVM::Answer::Value(true));
    Tick();
    EXPECT_TRUE(Devices().empty());
    EXPECT_EQ(HeldBy(copy_->entityId), 0u);
    EXPECT_TRUE(Holds().empty()) << "the seat keeps the copy held";
    EXPECT_FALSE(PlayOf("77"));

    // A pose asked for on a seated copy is kept rather than refused: ten ticks bring no device,
    // and it starts within four ticks of the seat being left, without another packet.
    Packet("EMOTE|77|dance");
    Ticks(10);
    EXPECT_TRUE(Devices().empty()) << "a seated copy waits";
    Program("TestCopySeated", ScriptVM::Answer::Value(false));
    Ticks(4);
    ExpectPosing(copy_);
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteEmotes, ADeviceThatNeverComesIsGivenUpAfter10SecondsAndNoDeviceAfter30) {
    // Taken before the packet, so both limits are measured from the request; 9.8 and 10.3 seconds
    // lie just either side of the ten.
    double asked = Now();
    Packet("EMOTE|77|dance");
    Tick();
    ASSERT_EQ(Devices().size(), 1u);
    // The device is gone before the copy could enter it.
    Engine::RemoveWorldEntity(Devices()[0]->entityId);
    TicksUntil(asked, 9.8);
    EXPECT_TRUE(PlayOf("77"));
    TicksUntil(asked, 10.3);
    EXPECT_FALSE(PlayOf("77"));
    std::vector<std::string> logs = Logs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "[emote] device did not spawn for dance"), logs.end());
    EXPECT_EQ(Holds().back(), "77 off");

    // A player whose copy is never there gets no device.
    asked = Now();
    // No copy of 88 was spawned, so this play is still waiting for its copy and not for a device,
    // and the longer limit of 30 seconds applies.
    Packet("EMOTE|88|sit");
    TicksUntil(asked, 29.8);
    EXPECT_TRUE(PlayOf("88"));
    TicksUntil(asked, 30.3);
    EXPECT_FALSE(PlayOf("88"));
    EXPECT_TRUE(Devices().empty());
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteEmotes, AFreshPlayWaitsThreeTicksOnTheNewCopyAndNeverStartsOnTheOldOne) {
    // SetUp's 1 keeps fresh copies off; 0 brings them back, so the packet asks for a respawn
    // before anything is posed.
    SetKnob("copydrive_ai", 0);
    Packet("EMOTE|77|dance");
    EXPECT_EQ(Texts("NetworkGameSystem.RespawnRemote"), std::vector<std::string>{"77"});
    // Four ticks are enough for a pose on an ordinary copy in the other tests, so six without a
    // device show that the play is really waiting.
    Ticks(6);
    EXPECT_TRUE(Devices().empty()) << "the old copy is still there";
    EXPECT_EQ(HeldBy(copy_->entityId), 0u);

    Engine::Handle<Engine::Entity> fresh = Respawn(copy_);
    Ticks(2);
    EXPECT_TRUE(Devices().empty()) << "two ticks on the new copy";
    Tick();
    ASSERT_EQ(Devices().size(), 1u) << "the third";
    Ticks(3);
    EXPECT_EQ(HeldBy(fresh->entityId), Devices()[0]->entityId.hash);
    std::vector<std::string> logs = Logs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "[emote] playing dance on 77, fresh body"), logs.end());

    Recording().Clear();
    Packet("EMOTE|77|");
    // With the recording cleared, the whole list is compared: ending the pose lets go exactly once
    // and asks for exactly one more respawn.
    EXPECT_EQ(Holds(), std::vector<std::string>{"77 off"});
    EXPECT_EQ(Texts("NetworkGameSystem.RespawnRemote"), std::vector<std::string>{"77"}) << "a clean copy again after the pose";
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteEmotes, ACopyRespawnedDuringItsPoseStartsItAgainOnTheNewBody) {
    Packet("EMOTE|77|dance");
    Ticks(4);
    ExpectPosing(copy_);
    Engine::Handle<Engine::Entity> fresh = Respawn(copy_);
    // ExpectPosing wants exactly one device, so one left over from the old body beside the new one
    // would fail here.
    Ticks(5);
    ExpectPosing(fresh);
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ThirdPerson
