/*
 * Checks the session's tick, world entry and stop by putting a recorder in place of the frame
 * features. The recorder, the script observer and, in one test, the log sink write to the same
 * trace, so a single vector shows the order across all of them. The recorder also keeps the
 * callbacks that the system hands out, which lets a test send packages and voice frames through
 * them. Frame time is passed in as dt, while the mod report needs the driven steady clock, and
 * outgoing messages are compared byte for byte.
 */
#include "plugin/core/session/network_game_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/engine/game_world.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/system_requests.h"
#include "platform/win/clock.h"
#include "plugin/core/session/frame_features.h"
#include "plugin/core/base/running_state.h"
#include "plugin/core/session/session_test_fixture.h"
#include "plugin/core/session/voice_step.h"

namespace {

using Vantorel::NetworkGameSystem;
using Vantorel::Testing::LoginAnswer;
using Vantorel::Testing::SessionTest;

// Records every step it is asked for, in order, with what the voice steps were given.
class RecordingFeatures final : public Vantorel::FrameFeatures {
public:
    // Holds a reference to the test's own trace, so steps recorded here fall in line with script
    // calls and log lines.
    explicit RecordingFeatures(std::vector<std::string>& trace) : trace_(trace) {}

    void EnsureScriptHost() override { trace_.push_back("EnsureScriptHost"); }
    void PackageTick() override { trace_.push_back("PackageTick"); }
    void PumpPackages(const std::function<void(std::vector<uint8_t>)>& send) override {
        trace_.push_back("PumpPackages");
        // Kept beyond the tick so that a test can call it later, under another login state.
        packageSender = send;
    }
    void StartVoice() override { trace_.push_back("StartVoice"); }
    void VoiceTick(float, const Voice::FrameSender& send) override {
        trace_.push_back("VoiceTick");
        voiceSender = send;
    }
    void PlaceSpeakers(Voice::Vec at, float heading, const Voice::SpeakerLookup& lookup) override {
        trace_.push_back("PlaceSpeakers");
        listener = at;
        listenerHeading = heading;
        speakerLookup = lookup;
    }
    void UpdateServerClock(NetworkGameSystem&, float) override { trace_.push_back("UpdateServerClock"); }
    void SampleLocalState(NetworkGameSystem&, float) override { trace_.push_back("SampleLocalState"); }
    void UpdatePuppetInterpolation(NetworkGameSystem&, float) override { trace_.push_back("UpdatePuppetInterpolation"); }
    void UpdateRemoteCopies(NetworkGameSystem&, float) override { trace_.push_back("UpdateRemoteCopies"); }
    void ObserveTick(NetworkGameSystem&, float) override { trace_.push_back("ObserveTick"); }
    void WatchTick(NetworkGameSystem&, float) override { trace_.push_back("WatchTick"); }
    void UpdateRemoteVehicles(NetworkGameSystem&, float) override { trace_.push_back("UpdateRemoteVehicles"); }
    void UpdateRenderSet(NetworkGameSystem&, float) override { trace_.push_back("UpdateRenderSet"); }
    void ApplyRemoteEquipment(NetworkGameSystem&) override { trace_.push_back("ApplyRemoteEquipment"); }
    void ModReportPoll(NetworkGameSystem&) override { trace_.push_back("ModReportPoll"); }
    void StartModReport(NetworkGameSystem& system) override {
        trace_.push_back("StartModReport");
        // The tick leaves the reset to this call; without it the report would start again on each
        // tick once 60 s are reached.
        system.modReportTimer = 0;
    }
    void UpdateWorldDestructionHook() override { trace_.push_back("UpdateWorldDestructionHook"); }
    void UpdatePassengerCamera() override { trace_.push_back("UpdatePassengerCamera"); }
    void ProbeVehicleForce() override { trace_.push_back("ProbeVehicleForce"); }
    void ClearLostEntities(NetworkGameSystem&) override { trace_.push_back("ClearLostEntities"); }
    void StopCopyDrives() override { trace_.push_back("StopCopyDrives"); }
    void ReleaseEngineObjects() override { trace_.push_back("ReleaseEngineObjects"); }
    void DetachWorld(NetworkGameSystem&) override { trace_.push_back("DetachWorld"); }
    void ForgetRemoteCar(NetworkGameSystem&, Engine::EntityID) override { trace_.push_back("ForgetRemoteCar"); }
    void SetMountedVehicle(NetworkGameSystem&, const Engine::Handle<Engine::IScriptable>&) override {
        trace_.push_back("SetMountedVehicle");
    }
    void ReleaseRemoteVehicle(NetworkGameSystem&, Engine::EntityID) override { trace_.push_back("ReleaseRemoteVehicle"); }
    void SetRidingRemote(NetworkGameSystem&, Engine::EntityID, bool) override { trace_.push_back("SetRidingRemote"); }
    void AttachSelectedDetours() override { trace_.push_back("AttachSelectedDetours"); }
    // No feature rows are offered, so a method table built from this object would hold just the
    // session's own natives.
    std::vector<Vantorel::Natives::NativeMethod> SystemMethods() override { return {}; }
    void RegisterAvatarAssemblerClass() override { trace_.push_back("RegisterAvatarAssemblerClass"); }
    std::vector<Vantorel::Natives::NativeMethod> AvatarAssemblerMethods() override { return {}; }

    std::function<void(std::vector<uint8_t>)> packageSender;
    Voice::FrameSender voiceSender;
    Voice::Vec listener;
    float listenerHeading = 0;
    Voice::SpeakerLookup speakerLookup;

private:
    std::vector<std::string>& trace_;
};

// The local player at (10, 20, 30), turned by `yaw` degrees.
void AddPlayer(float yaw = 0) { Engine::SpawnLocalPlayer(Engine::EntityID{1}, {10, 20, 30, 1}, yaw); }

class TickTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Comes after the base set-up, and before any tick of the test, so that no step reaches
        // the plug-in's real features.
        System().UseFrameFeatures(features_);
        // The prefix keeps script calls apart from feature steps, whose names are recorded bare.
        scripts_.SetObserver([this](const GameHost::ScriptCall& call, uint64_t) { trace_.push_back("script:" + call.method); });
    }
    void TearDown() override {
        // Done for each test, including those that never drove the clock, so that a driven clock
        // does not carry over into the next one.
        Win::ReleaseSteadyClock();
        SessionTest::TearDown();
    }

    // Declared before features_, which takes a reference to it: members are built in this order
    // and destroyed in reverse, so the trace outlives its user.
    std::vector<std::string> trace_;
    RecordingFeatures features_{trace_};
};

TEST_F(TickTest, RunsItsStepsInOrder) {
    // Just the lines with these beginnings enter the trace; other log output would make the
    // expected order depend on unrelated messages.
    Vantorel::Log::SetSink([this](Vantorel::Log::Level, std::string_view line) {
        for (std::string_view shown : {"Trying to connect", "Connection Status Changed", "Login accepted", "Socket connected"}) {
            if (line.starts_with(shown)) trace_.emplace_back("log:" + std::string(line));
        }
    });
    Engine::Class* callbackType = Engine::DefineScriptClass("TickOrderCallback");
    Engine::DefineScriptMethod(callbackType, "Call", {{}, ""}, [this](Engine::IScriptable*, void* const*, void*) {
        trace_.push_back("later");
    });
    Vantorel::PostToGameThread([this] { trace_.push_back("task"); });
    // With a delay of 0 the call is due in the first tick, where it must come after the posted
    // task.
    System().RunLater(Engine::Handle<Engine::IScriptable>(callbackType->CreateInstance()), 0);
    // Sets inWorld ahead of the ticks; without it no OnFrameTick would follow the login.
    System().OnGameRestored();
    Win::DriveSteadyClock();

    // The three steps are 0.1, 0.2 and 0.1 s. The sync timer stands at 0.1 after the first and at
    // 0.3 in the second, where the login has arrived, so OnSyncTick is called and the timer
    // cleared; the third reaches 0.1 again, below the 0.25 s period.
    System().GameTick(0.1f);
    Deliver(LoginAnswer(0));
    // The new state is reported by RunCallbacks at the end of the second tick, which is why the
    // login line comes before the line for status 3 in the expected trace.
    sockets_.InjectState(System().connection.load(), k_ESteamNetworkingConnectionState_Connected);
    System().GameTick(0.2f);
    // Called between two ticks, yet the script hears of it in the third: FatalDisconnectTick makes
    // the call, ahead of EnsureScriptHost.
    System().FatalDisconnect("@lost");
    // The step is in nanoseconds, so this is 61 s. The recorder cleared the report timer at the
    // login, and 61 passes the period of 60 while the frames themselves add up to less than a
    // second.
    Win::AdvanceSteadyClock(61'000'000'000);
    System().GameTick(0.1f);

    const std::vector<std::string> world = {"UpdateServerClock",  "SampleLocalState", "UpdatePuppetInterpolation",
                                            "UpdateRemoteCopies", "ObserveTick",      "WatchTick",
                                            "UpdateRemoteVehicles", "UpdateRenderSet", "ApplyRemoteEquipment",
                                            "ModReportPoll"};
    std::vector<std::string> expected = {"task", "later", "log:Trying to connect to server at 127.0.0.1:7777",
                                         "EnsureScriptHost", "PackageTick", "PumpPackages"};
    expected.insert(expected.end(), world.begin(), world.end());
    expected.push_back("log:Connection Status Changed (1): ");
    // Second tick: the login arrives with the messages, voice starts, the scripts tick.
    expected.insert(expected.end(), {"EnsureScriptHost", "log:Login accepted", "StartModReport", "PackageTick",
                                     "PumpPackages", "StartVoice", "VoiceTick"});
    expected.insert(expected.end(), world.begin(), world.end());
    expected.insert(expected.end(), {"script:OnSyncTick", "script:OnFrameTick", "UpdateWorldDestructionHook",
                                     "UpdatePassengerCamera", "log:Connection Status Changed (3): ",
                                     "log:Socket connected, authenticating"});
    // Third tick: the fatal screen is asked for first; a minute of wall clock starts a mod report.
    expected.insert(expected.end(), {"script:OnFatalDisconnect", "EnsureScriptHost", "PackageTick", "PumpPackages",
                                     "VoiceTick"});
    expected.insert(expected.end(), world.begin(), world.end());
    expected.insert(expected.end(),
                    {"StartModReport", "script:OnFrameTick", "UpdateWorldDestructionHook", "UpdatePassengerCamera"});
    EXPECT_EQ(trace_, expected);
}

TEST_F(TickTest, WithoutAConnectionTheTickStopsAfterTheScriptHost) {
    // No connection comes of this command line, so sockets stays null and both ticks return before
    // sessionTime is increased.
    Win::SetCommandLine(std::string(Vantorel::Testing::kGameProgram) + " --vantorel-token=x");
    System().GameTick(0.1f);
    System().GameTick(0.1f);
    EXPECT_EQ(trace_, (std::vector<std::string>{"EnsureScriptHost", "EnsureScriptHost"}));
    EXPECT_EQ(System().sessionTime, 0);
}

TEST_F(TickTest, TheScriptsTickEveryQuarterSecondOnceLoggedIn) {
    Connect();
    // 0.125 is exact in binary, so the sixteen steps add up to exactly 2 s and the counts below do
    // not hang on rounding.
    for (int frame = 0; frame < 16; ++frame) System().GameTick(0.125f);  // 2 s before the login
    EXPECT_EQ(scripts_.Calls("OnSyncTick"), 0u);
    EXPECT_GE(System().syncTimer, 2.0f);
    Deliver(LoginAnswer(0));
    System().GameTick(0.125f);
    EXPECT_EQ(scripts_.Calls("OnSyncTick"), 1u);  // the first tick after the login
    // The login tick cleared the timer, so every second frame reaches 0.25 again: eight frames
    // give four more calls, five in all.
    for (int frame = 0; frame < 8; ++frame) System().GameTick(0.125f);
    EXPECT_EQ(scripts_.Calls("OnSyncTick"), 5u);
    // Not in the world yet: no frame tick.
    EXPECT_EQ(scripts_.Calls("OnFrameTick"), 0u);
}

TEST_F(TickTest, AFrameOfThreeTenthsCountsAsAQuarterSecond) {
    Vantorel::FrameTimer timer;
    int64_t now = 0;
    auto frame = [&](int64_t stepNs) {
        now += stepNs;
        // Goes through AdvanceFrame, because the limit on dt is applied there and not in GameTick.
        Vantorel::AdvanceFrame(timer, now, [this](float dt) { System().GameTick(dt); });
    };
    frame(0);  // the first frame measures 0 and connects
    frame(300'000'000);
    EXPECT_FLOAT_EQ(System().syncTimer, 0.25f);
    EXPECT_DOUBLE_EQ(System().runLater.Clock(), 0.25);
    // The no-login limit counts clamped frame time: 30 s are 120 frames of 0.3 s, not 100.
    for (int i = 0; i < 118; ++i) frame(300'000'000);
    EXPECT_FALSE(System().fatal.fatal);
    frame(300'000'000);
    EXPECT_EQ(System().fatal.reason, "@noconn");
}

TEST_F(TickTest, EnteringTheWorldReportsThePlayerOnceConnected) {
    AddPlayer();
    System().EnterWorld();  // before any connection: nothing can be sent
    EXPECT_TRUE(System().inWorld);
    Connect();
    // The report made before the connection was refused and not stored, so connecting does not
    // send it afterwards.
    EXPECT_TRUE(sockets_.TakeSent().empty());

    System().EnterWorld();
    std::vector<Vantorel::Net::SentMessage> sent = sockets_.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Four leading bytes and three floats of four bytes each, 16 in all. The player's fourth
    // coordinate appears in the log line but is not sent.
    Vantorel::Wire::ByteWriter expected;
    expected.PutU8(0);
    expected.PutU16(1);
    expected.PutU8(0);
    for (float value : {10.0f, 20.0f, 30.0f}) expected.PutF32(value);
    EXPECT_EQ(sent[0].bytes, expected.Take());
    EXPECT_TRUE(Logged("Player at (10.000000, 20.000000, 30.000000, 1.000000)"));
}

TEST_F(TickTest, AGameRestoredOnAnotherThreadEntersTheWorldInTheNextTick) {
    std::thread worker([this] { System().OnGameRestored(); });
    // Joined before the check, so the task is certainly queued and inWorld is read without a race.
    worker.join();
    EXPECT_FALSE(System().inWorld);
    // A step of 0 is enough, since draining the queue does not depend on elapsed time.
    System().GameTick(0);
    EXPECT_TRUE(System().inWorld);
}

TEST_F(TickTest, VoicePlacesSpeakersAroundThePlayersEars) {
    AddPlayer(90);
    ConnectAndLogIn();
    // Only the announced record is filled in and no entity is spawned: the speaker lookup has to
    // work from registry.known alone.
    System().registry.known[42] = Vantorel::RemoteEntityInfo{.x = 1, .y = 2, .z = 3};
    System().GameTick(0.1f);

    // The ears lie 1.6 above the position, so the listener's 30 becomes 31.6 and the speaker's 3
    // becomes 4.6 further down.
    EXPECT_FLOAT_EQ(features_.listener.z, 31.6f);
    EXPECT_FLOAT_EQ(features_.listener.x, 10);
    EXPECT_NEAR(features_.listenerHeading, 90, 1e-3);
    Voice::Vec speaker;
    ASSERT_TRUE(features_.speakerLookup(42, speaker));
    EXPECT_FLOAT_EQ(speaker.z, 4.6f);
    EXPECT_FALSE(features_.speakerLookup(43, speaker));

    // Discards what the login and the tick have sent, so that the voice frame is the one message
    // left to compare.
    sockets_.TakeSent();
    const uint8_t opus[] = {0xAA, 0xBB};
    features_.voiceSender(1, 200, opus, sizeof opus);
    std::vector<Vantorel::Net::SentMessage> sent = sockets_.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Behind four leading bytes come the flags 1, the sequence 200 and then the payload unchanged.
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{2, 12, 0, 0, 1, 200, 0xAA, 0xBB}));
    // With these flags a frame may be lost, and one that cannot go out promptly is dropped instead
    // of being sent late.
    EXPECT_EQ(sent[0].sendFlags, k_nSteamNetworkingSend_UnreliableNoDelay);
}

TEST_F(TickTest, PackageMessagesAndScriptEventsGoOutOnlyWhenLoggedIn) {
    const uint8_t event[] = {9, 8};
    Connect();
    // Needs a tick to have run by now: packageSender is filled by PumpPackages, and calling an
    // empty std::function throws.
    features_.packageSender({1, 2, 3});
    EXPECT_FALSE(System().SendScriptEvent(event));
    EXPECT_TRUE(sockets_.TakeSent().empty());

    Deliver(LoginAnswer(0));
    System().GameTick(0.1f);
    sockets_.TakeSent();
    features_.packageSender({1, 2, 3});
    // An empty event is refused even after the login, so just two messages are expected below.
    EXPECT_FALSE(System().SendScriptEvent({}));
    EXPECT_TRUE(System().SendScriptEvent(event));
    std::vector<Vantorel::Net::SentMessage> sent = sockets_.TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{0, 13, 0, 0, 1, 2, 3}));
    EXPECT_EQ(sent[1].bytes, (std::vector<uint8_t>{0, 14, 0, 0, 9, 8}));
    for (const auto& message : sent) EXPECT_EQ(message.sendFlags, k_nSteamNetworkingSend_Reliable);
}

TEST(ListenerHeadingTest, IsTheYawOfTheOrientation) {
    // A turn by an angle about z has the quaternion (0, 0, sin(angle/2), cos(angle/2)). For 90
    // degrees both terms are the square root of one half; a negative z term turns the other way.
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(Vantorel::ListenerHeading({0, 0, 0, 1}), 0, 1e-4);
    EXPECT_NEAR(Vantorel::ListenerHeading({0, 0, half, half}), 90, 1e-3);
    EXPECT_NEAR(Vantorel::ListenerHeading({0, 0, -half, half}), -90, 1e-3);
    // Half a turn may come out as 180 or as -180, which are the same heading, so the sign is left
    // open.
    EXPECT_NEAR(std::abs(Vantorel::ListenerHeading({0, 0, 1, 0})), 180, 1e-3);
}

TEST_F(TickTest, GameStopReleasesAndClosesWithoutCallingWhatWaits) {
    Engine::Class* callbackType = Engine::DefineScriptClass("GameStopCallback");
    int calls = 0;
    Engine::DefineScriptMethod(callbackType, "Call", {{}, ""}, [&](Engine::IScriptable*, void* const*, void*) { ++calls; });
    // Due after 5 s, so it is still waiting when the game stops.
    System().RunLater(Engine::Handle<Engine::IScriptable>(callbackType->CreateInstance()), 5);
    // These members are filled by hand, so that finding them empty afterwards shows that GameStop
    // released them.
    System().loadHandler = Engine::MakeHandle<Engine::SystemRequestsHandler>();
    System().aiCommands[Engine::EntityID{7}] = Engine::Handle<Engine::IScriptable>(callbackType->CreateInstance());
    System().ownerEpochs[1] = 3;

    trace_.clear();
    System().GameStop();
    // Copy drives stop first and the engine objects go last, after the step that clears the lost
    // entities.
    EXPECT_EQ(trace_, (std::vector<std::string>{"StopCopyDrives", "ClearLostEntities", "ReleaseEngineObjects"}));
    EXPECT_EQ(System().runLater.Size(), 0u);
    EXPECT_FALSE(System().loadHandler);
    EXPECT_TRUE(System().aiCommands.empty());
    EXPECT_TRUE(System().ownerEpochs.empty());
    EXPECT_FALSE(Vantorel::PostToGameThread([] {}));
    // Forty frames of 0.25 s make 10 s, twice the delay, so a call left in the list would have run
    // by now. It also shows that ticking after the stop is tolerated.
    for (int frame = 0; frame < 40; ++frame) System().GameTick(0.25f);
    EXPECT_EQ(calls, 0);
    bool stopLogged = false;
    for (const std::string& line : LogLines()) {
        // The thread number between the two parts differs from run to run, so just the beginning
        // and the end are compared.
        stopLogged = stopLogged || (line.starts_with("[thread] game stop on thread ") &&
                                    line.ends_with(": engine references released"));
    }
    EXPECT_TRUE(stopLogged);
}

}  // namespace
