/*
 * Calls the tracker's natives in a session on test sockets and compares the bytes each call leaves
 * there with the bytes of the expected record. A test usually logs in first, because a report made
 * before the login leaves no message. Taking the sent messages also removes them, so a check sees
 * what was sent since the previous take. Where a report changes the system's own state, such as
 * the mounted vehicle, the ridden remote car or the shot counter, that state is checked beside the
 * messages and the log.
 */
#include "plugin/core/features/player_action_tracker.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/engine/game_world.h"
#include "platform/engine/world.h"
#include "platform/engine/player_events.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/win/clock.h"
#include "plugin/core/session/session_test_fixture.h"
#include "tests/support/eventually.h"

namespace Vantorel {
namespace {

namespace ServerBound = Wire::ServerBound;
using Engine::EntityID;
using Engine::Handle;
using Engine::IScriptable;
using Engine::Vector4;
using Testing::SessionTest;

// Serializes a whole message, leading bytes included, so comparing with it covers every field,
// also those a test leaves at their defaults.
template <class Record>
std::vector<uint8_t> Bytes(const Record& record) {
    return Wire::WriteMessage(record).bytes;
}

class TrackerTest : public SessionTest {
protected:
    void SetUp() override {
        // The base fixture comes first, then the world is emptied and given its one player. The
        // position set here, (10, 20, 30), is the one the jump test expects in its message.
        SessionTest::SetUp();
        Engine::ClearWorldEntities();
        Engine::SpawnLocalPlayer(EntityID{1}, {10, 20, 30, 1});
    }
    void TearDown() override {
        // Released here and not in the test that drives the clock, so an ASSERT that leaves the
        // test early cannot hand a driven clock to the next one.
        Win::ReleaseSteadyClock();
        SessionTest::TearDown();
    }

    // The cast is unchecked: it relies on the property holding a PlayerActionTracker. Going
    // through the property gives the instance the system itself uses.
    PlayerActionTracker& Tracker() { return *static_cast<PlayerActionTracker*>(System().playerActionTracker.Get()); }

    // Logged in, with the login's own messages already taken. The login starts a mod report on
    // a thread of its own; it is awaited here, so that no build outlives the test's process.
    void LogIn() {
        ConnectAndLogIn();
        // Each try takes everything sent so far and looks for the report. If it is not there, a
        // game tick lets the session go on. The login's other messages are dropped on the way.
        auto reportSent = [this] {
            for (const Net::SentMessage& message : sockets_.TakeSent()) {
                // Position 4 means the text starts right behind the message's four leading bytes;
                // the same text further inside a message does not count.
                if (std::string(message.bytes.begin(), message.bytes.end()).find("MODS|") == 4) return true;
            }
            System().GameTick(0);
            return false;
        };
        ASSERT_TRUE(TestSupport::Eventually(reportSent));
        // Drops what was sent after the poll's last take, so the test starts with an empty list.
        sockets_.TakeSent();
    }

    // Keeps the order of sending and empties the socket's list: a second call right after gives an
    // empty vector unless something new was sent.
    std::vector<std::vector<uint8_t>> SentBytes() {
        std::vector<std::vector<uint8_t>> bytes;
        for (Net::SentMessage& message : sockets_.TakeSent()) bytes.push_back(std::move(message.bytes));
        return bytes;
    }

    // A copy of a remote player that the server spawned.
    void AddRemoteCopy(uint64_t netId, EntityID entity) {
        // Both entries are made under one hold of the exclusive lock, so a reader that takes the
        // lock finds the copy with its network id or not at all.
        std::unique_lock lock(System().registry.srwLock);
        System().registry.remoteEntities.insert(entity);
        System().registry.entityByNetId[netId] = entity;
    }

    Handle<Engine::VehicleObject> AddCar(EntityID id, uint64_t record, Vector4 position, float yaw) {
        Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
        car->entityId = id;
        car->record = Engine::TweakDBID{record};
        car->SetWorldPosition(position);
        // The yaw is given in degrees as the third angle, but the car keeps a quaternion, so
        // reading it back gives only nearly the same number.
        car->SetWorldOrientation(Engine::ToQuaternion({0, 0, yaw}));
        Engine::AddWorldEntity(car);
        return car;
    }

    // Builds a mounting or unmounting event, whichever type is asked for. The event refers to the
    // car weakly and does not keep it alive, which lets a test make the car vanish between the
    // event and its report.
    template <class Event>
    Handle<IScriptable> MountingOf(const Handle<Engine::VehicleObject>& car, int32_t mountableType = Engine::kMountableVehicle) {
        Handle<Event> event = Engine::MakeHandle<Event>();
        event->relationship.otherMountableType = mountableType;
        event->relationship.otherObject = Engine::WeakHandle<IScriptable>(Handle<IScriptable>(car));
        return event;
    }
};

// Each action is held to the range of its own field: "TurnX" -3 becomes steer -1, "Accelerate"
// -0.5 becomes throttle 0 and "Decelerate" 9 becomes brake 1. The name must match in case, so
// "turnx" changes nothing.
TEST_F(TrackerTest, DrivingInputsAreClampedAndSendNothing) {
    struct Case {
        const char* action;
        float value;
        float steer, throttle, brake;
    };
    const Case cases[] = {
        {"TurnX", -3, -1, 0, 0},         {"TurnX", 0.4f, 0.4f, 0, 0},       {"TurnX", 7, 1, 0, 0},
        {"Accelerate", -0.5f, 0, 0, 0},  {"Accelerate", 2, 0, 1, 0},        {"Accelerate", 0.25f, 0, 0.25f, 0},
        {"Decelerate", 0.7f, 0, 0, 0.7f}, {"Decelerate", -1, 0, 0, 0},      {"Decelerate", 9, 0, 0, 1},
        {"turnx", 0.5f, 0, 0, 0},        {"Sprint", 1, 0, 0, 0},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.value));
        // Starting each case from zero shows that an action writes its own field and leaves the
        // other two alone.
        Tracker().steer = 0;
        Tracker().throttle = 0;
        Tracker().brake = 0;
        // The action type is 0, not kButtonPressed: the driving inputs are taken whatever the
        // button state says.
        Tracker().RecordPlayerAction(Engine::CName(c.action), 0, c.value);
        EXPECT_FLOAT_EQ(Tracker().steer, c.steer);
        EXPECT_FLOAT_EQ(Tracker().throttle, c.throttle);
        EXPECT_FLOAT_EQ(Tracker().brake, c.brake);
    }
    EXPECT_TRUE(SentBytes().empty());
}

// The action type decides, not the value: type 0 with value 1 sends nothing, while kButtonPressed
// with value 0 sends one message.
TEST_F(TrackerTest, OnlyAPressedJumpIsReportedWithThePlayersPosition) {
    LogIn();
    Tracker().RecordPlayerAction("Jump", 0, 1);
    EXPECT_TRUE(SentBytes().empty());
    Tracker().RecordPlayerAction("Jump", PlayerActionTracker::kButtonPressed, 0);
    std::vector<std::vector<uint8_t>> sent = SentBytes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Bytes(ServerBound::PlayerAction{.action = 0, .position = {10, 20, 30}}));
    EXPECT_EQ(sent[0][0], 1) << "the player state channel";
}

TEST_F(TrackerTest, ShotsBeforeTheLoginAreNeitherSentNorCounted) {
    Win::DriveSteadyClock();
    Connect();
    // Brings the connection up without a login answer, the state in which a shot must be dropped
    // although the transport is connected.
    sockets_.InjectState(System().connection.load(), k_ESteamNetworkingConnectionState_Connected);
    System().GameTick(0);
    Tracker().OnLocalShoot(Engine::TweakDBID{0xAB}, {1, 2, 3, 1}, {0, 1, 0, 0});
    Tracker().OnLocalShoot(Engine::TweakDBID{0xAB}, {1, 2, 3, 1}, {0, 1, 0, 0});
    EXPECT_EQ(Tracker().shotCounter, 0u);
    // Takes away what connecting sent. The same is done after the login answer below, so the final
    // list holds the two shots alone.
    sockets_.TakeSent();

    Deliver(Testing::LoginAnswer(0));
    System().GameTick(0);
    sockets_.TakeSent();
    Win::AdvanceSteadyClock(5'000'000'000);
    // The driven clock stands still between the advance and the shots, so both carry exactly this
    // time: nanoseconds divided down to milliseconds and cut to 32 bits.
    uint32_t nowMs = static_cast<uint32_t>(Win::SteadyClockNs() / 1'000'000);
    Tracker().OnLocalShoot(Engine::TweakDBID{0xAB}, {1, 2, 3, 1}, {0, 1, 0, 0});
    Tracker().OnLocalShoot(Engine::TweakDBID{0}, {4, 5, 6, 1}, {1, 0, 0, 0});
    std::vector<std::vector<uint8_t>> sent = SentBytes();
    ASSERT_EQ(sent.size(), 2u);
    // The first shot after the login has number 1, because the two dropped ones did not move the
    // counter.
    EXPECT_EQ(sent[0], Bytes(ServerBound::Shoot{.item = 0xAB, .start = {1, 2, 3}, .direction = {0, 1, 0}, .shot = 1,
                                                .timeMs = nowMs}));
    EXPECT_EQ(sent[1], Bytes(ServerBound::Shoot{.item = 0, .start = {4, 5, 6}, .direction = {1, 0, 0}, .shot = 2,
                                                .timeMs = nowMs}));
}

// Body parts are held to 0..2, so -3 is sent as 0 and 7 as 2. A ranged hit names the latest shot,
// here 3 after three shots; a melee hit belongs to no shot and sends 0.
TEST_F(TrackerTest, HitsOnRemoteCopiesCarryTheClampedBodyPartAndTheLastShot) {
    struct Case {
        int32_t bodyPart;
        bool melee;
        uint8_t sentBodyPart;
        uint32_t sentShot;
    };
    const Case cases[] = {{-3, false, 0, 3}, {7, false, 2, 3}, {1, false, 1, 3}, {2, true, 2, 0}, {0, true, 0, 0}};
    LogIn();
    AddRemoteCopy(42, EntityID{900});
    for (int shot = 0; shot < 3; ++shot) Tracker().OnLocalShoot(Engine::TweakDBID{1}, {0, 0, 0, 1}, {0, 1, 0, 0});
    sockets_.TakeSent();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bodyPart) + (c.melee ? " melee" : ""));
        Tracker().OnRemotePuppetDamaged(EntityID{900}, 12.5f, {7, 8, 9, 1}, c.bodyPart, c.melee);
        std::vector<std::vector<uint8_t>> sent = SentBytes();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], Bytes(ServerBound::PuppetDamaged{.target = 42, .damage = 12.5f, .shot = c.sentShot,
                                                            .hit = {7, 8, 9}, .bodyPart = c.sentBodyPart,
                                                            .melee = c.melee}));
    }
}

TEST_F(TrackerTest, HitsOnUnknownCopiesOrBeforeTheLoginSendNothing) {
    AddRemoteCopy(42, EntityID{900});
    Connect();
    // The copy is registered, so only the absent login can hold this hit back. After the login,
    // the second hit names entity 901, which no copy has.
    Tracker().OnRemotePuppetDamaged(EntityID{900}, 10, {0, 0, 0, 1}, 0, false);
    EXPECT_TRUE(SentBytes().empty());
    LogIn();
    Tracker().OnRemotePuppetDamaged(EntityID{901}, 10, {0, 0, 0, 1}, 0, false);
    EXPECT_TRUE(SentBytes().empty());
}

TEST_F(TrackerTest, MountingAWorldCarReportsItAndUnmountingClearsIt) {
    LogIn();
    Handle<Engine::VehicleObject> car = AddCar(EntityID{300}, 0x1234567890, {50, 60, 1.5f, 1}, 90);
    Tracker().OnMounting(MountingOf<Engine::MountingEvent>(car));
    std::vector<std::vector<uint8_t>> sent = SentBytes();
    ASSERT_EQ(sent.size(), 1u);
    ServerBound::MountVehicle expected{.position = {50, 60, 1.5f}, .yaw = 90, .vehicleRecord = 0x1234567890};
    std::vector<uint8_t> expectedBytes = Bytes(expected);
    ASSERT_EQ(sent[0].size(), expectedBytes.size());
    float yaw;
    // The yaw lies behind the four leading bytes and the three position floats of four bytes each,
    // at offset 16.
    std::memcpy(&yaw, sent[0].data() + 4 + 12, sizeof yaw);
    EXPECT_NEAR(yaw, 90, 1e-3);
    // Once the sent yaw is known to be near 90, it is copied into the expected bytes, so that
    // everything else can still be compared byte for byte.
    std::memcpy(expectedBytes.data() + 4 + 12, &yaw, sizeof yaw);  // the yaw went through a quaternion
    EXPECT_EQ(sent[0], expectedBytes);
    EXPECT_EQ(System().mountedVehicle.Get(), car.Get());

    Tracker().OnUnmounting(MountingOf<Engine::UnmountingEvent>(car));
    EXPECT_EQ(SentBytes(), (std::vector<std::vector<uint8_t>>{Bytes(ServerBound::UnmountVehicle{})}));
    EXPECT_FALSE(System().mountedVehicle);
}

// A car in the registry of remote copies takes another path than a world car: its id goes to
// ridingRemoteCar, mountedVehicle stays empty, and neither getting in nor getting out sends a
// message.
TEST_F(TrackerTest, ARemoteCarIsRiddenWithoutMessages) {
    LogIn();
    Handle<Engine::VehicleObject> car = AddCar(EntityID{301}, 5, {1, 2, 3, 1}, 0);
    AddRemoteCopy(77, EntityID{301});
    Tracker().OnMounting(MountingOf<Engine::MountingEvent>(car));
    EXPECT_EQ(System().ridingRemoteCar, EntityID{301});
    EXPECT_FALSE(System().mountedVehicle);
    EXPECT_TRUE(Logged("[vehv2] 301: the player rides in it, the copy goes without its body, turn at most 180 deg/s"));

    Tracker().OnUnmounting(MountingOf<Engine::UnmountingEvent>(car));
    EXPECT_EQ(System().ridingRemoteCar, EntityID{0});
    EXPECT_TRUE(SentBytes().empty());
}

TEST_F(TrackerTest, OnlyVehicleSeatsCountAndAGoneVehicleIsReported) {
    LogIn();
    Handle<Engine::VehicleObject> car = AddCar(EntityID{302}, 5, {1, 2, 3, 1}, 0);
    // Mountable type 2 is not kMountableVehicle, so the event is ignored although its car is still
    // alive.
    Tracker().OnMounting(MountingOf<Engine::MountingEvent>(car, 2));
    Handle<IScriptable> gone = MountingOf<Engine::MountingEvent>(car);
    Handle<IScriptable> goneUnmount = MountingOf<Engine::UnmountingEvent>(car);
    Engine::RemoveWorldEntity(EntityID{302});
    // The events were built while the car existed. Once the world and this handle have both let go
    // of it, their weak references are expired, and each report logs that and stops.
    car.Reset();
    Tracker().OnMounting(gone);
    Tracker().OnUnmounting(goneUnmount);
    // An empty event handle is accepted and does nothing.
    Tracker().OnMounting({});
    EXPECT_TRUE(SentBytes().empty());
    EXPECT_FALSE(System().mountedVehicle);
    EXPECT_TRUE(Logged("Cannot Process PlayerActionTracker::OnMounting as the vehicle's weak ref has expried"));
    EXPECT_TRUE(Logged("Cannot Process PlayerActionTracker::OnUnmounting as the vehicle's weak ref has expried"));
}

// Both directions use the same message and differ in the unequip flag. Of the item's id, only its
// record, 555, reaches the message and the log.
TEST_F(TrackerTest, EquipmentChangesAreLoggedAndReported) {
    LogIn();
    Engine::ItemID item{Engine::TweakDBID{555}, 9, 1, 0, 0};
    Tracker().OnItemEquipped(Engine::TweakDBID{12}, item, true);
    Tracker().OnItemUnequipped(Engine::TweakDBID{13}, item, false);
    EXPECT_EQ(SentBytes(), (std::vector<std::vector<uint8_t>>{
                               Bytes(ServerBound::ItemEquip{.slot = 12, .item = 555, .isWeapon = true, .unequip = false}),
                               Bytes(ServerBound::ItemEquip{.slot = 13, .item = 555, .isWeapon = false, .unequip = true})}));
    EXPECT_TRUE(Logged("Item Equipped at slot 12 with item 555"));
    EXPECT_TRUE(Logged("Item Unequipped at slot 13 with item 555"));
}

TEST_F(TrackerTest, AProjectileShootEventIsReportedWithoutTheCounter) {
    LogIn();
    Handle<Engine::ProjectileShootEvent> event = Engine::MakeHandle<Engine::ProjectileShootEvent>();
    event->startPoint = {3, 4, 5, 1};
    event->charge = 0.5f;
    Tracker().OnShoot(event);
    // The charge travels as the raw bits of its float: 0.5f is 0x3F000000. Item, direction, shot
    // and time keep their defaults, and the counter below stays at 0.
    EXPECT_EQ(SentBytes(), (std::vector<std::vector<uint8_t>>{
                               Bytes(ServerBound::Shoot{.start = {3, 4, 5}, .value = 0x3F000000})}));
    EXPECT_EQ(Tracker().shotCounter, 0u);

    // The hit event keeps a plain pointer to this record, so the record is declared first and
    // outlives the event.
    Engine::AttackRecord attack{17};
    Handle<Engine::HitEvent> hit = Engine::MakeHandle<Engine::HitEvent>();
    hit->attack = &attack;
    // The hit is only logged, with the attack's id 17; the empty game object does not prevent
    // that.
    Tracker().OnHit({}, hit);
    EXPECT_TRUE(Logged("OnHit! 17"));
    EXPECT_TRUE(SentBytes().empty());
}

// The scripts reach the tracker through the system's property and call its natives by name.
TEST_F(TrackerTest, TheScriptsCallTheNativesByName) {
    LogIn();
    Engine::CName name("TurnX");
    int32_t type = 0;
    float value = -0.25f;
    // The action type is passed under its script type's name while its storage is a plain int32_t.
    // The argument points at the local variable, which must live until the call returns.
    Engine::ScriptArgument arguments[] = {Engine::Arg(name), {Engine::TypeSystem::Get().GetType("gameinputActionType"), &type},
                                          Engine::Arg(value)};
    ASSERT_TRUE(Engine::CallMethod(&Engine::ExecuteFunction, &Tracker(), "RecordPlayerAction", nullptr, arguments));
    EXPECT_FLOAT_EQ(Tracker().steer, -0.25f);
}

}  // namespace
}  // namespace Vantorel
