/*
 * Tests the door queue through its public calls, with a clock the tests move by hand. Most cases
 * feed Local and Remote, then read the result from Take, Desired and Backlog. The door state is
 * static and outlives a test, so it is cleared before and after each one.
 */
#include "plugin/sync/vehicles/doors.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "plugin/sync/remoteworld/fixture.h"

namespace Vantorel {
namespace {

// The lowest id that counts as a door.
const Engine::String kDoor("0000000001000000");  // id 16777216

// Gives an empty key for an id that is too low, as the first test checks.
Engine::String DoorKey(uint64_t id) { return Doors::Key(Engine::EntityID{id}); }

class DoorsTest : public Testing::RemoteWorldTest {
protected:
    void SetUp() override {
        RemoteWorldTest::SetUp();
        Doors::Clear();
    }
    void TearDown() override {
        Doors::Clear();
        RemoteWorldTest::TearDown();
    }
    // Moves the steady clock that door times are measured with, so windows and gaps pass without
    // sleeping.
    void Wait(double seconds) { Win::AdvanceSteadyClock(static_cast<int64_t>(seconds * 1e9)); }
    std::string Take() { return Doors::Take().c_str(); }
};

TEST_F(DoorsTest, KeysAreSixteenLowerCaseHexDigitsOfIdsAboveTheNonDoors) {
    EXPECT_STREQ(DoorKey(16777216).c_str(), "0000000001000000");
    EXPECT_STREQ(DoorKey(16777215).c_str(), "");
    EXPECT_STREQ(DoorKey(0xABCDEF0123456789ull).c_str(), "abcdef0123456789");
    // In order: an upper-case digit, 15 digits, 17 digits, the highest id that is no door, and a
    // letter that is not hexadecimal.
    const char* refused[] = {"000000000100000A", "000000000100000", "00000000010000000", "0000000000ffffff",
                             "00000000010000g0"};
    for (const char* key : refused) {
        Engine::String text(key);
        EXPECT_EQ(Doors::Local(text, true, true), 0) << key;
        EXPECT_EQ(Doors::Remote(text, 1, true), 0) << key;
        EXPECT_EQ(Doors::Desired(text), -1) << key;
    }
    EXPECT_FALSE(Doors::Backlog());
}

TEST_F(DoorsTest, ALocalChangeQueuesOnceAndKeepsItsPlace) {
    const Engine::String second = DoorKey(0x2000000);
    EXPECT_EQ(Doors::Local(kDoor, true, true), 1);
    EXPECT_EQ(Doors::Local(second, true, true), 1);
    EXPECT_EQ(Doors::Local(kDoor, false, true), 1) << "the later change replaces the state, not the place";
    EXPECT_EQ(Doors::Desired(kDoor), 0);
    EXPECT_TRUE(Doors::Backlog());
    // The first door goes first with its later state, since replacing the change kept its earlier
    // place.
    EXPECT_EQ(Take(), "/door 0000000001000000 0");
    EXPECT_EQ(Take(), "/door 0000000002000000 1");
    EXPECT_EQ(Take(), "");
    EXPECT_FALSE(Doors::Backlog());
    EXPECT_EQ(Doors::Local(kDoor, false, true), 0) << "already the agreed state";
}

TEST_F(DoorsTest, AServerStateIsTakenOnceAndKeepsEchoesAwayForAWhile) {
    EXPECT_EQ(Doors::Remote(kDoor, 4, true), 1);
    EXPECT_EQ(Doors::Remote(kDoor, 4, true), 0);
    EXPECT_EQ(Doors::Desired(kDoor), 1);
    // 1.0 s is inside the 1.5 s window, so a change that is not the player's gets 2 while the
    // player's own is queued.
    Wait(1.0);
    EXPECT_EQ(Doors::Local(kDoor, false, false), 2) << "the door only follows the server";
    EXPECT_EQ(Doors::Local(kDoor, false, true), 1) << "the player may";
    Wait(0.6);
    const Engine::String other = DoorKey(0x3000000);
    Doors::Remote(other, 1, true);
    // The other door has its own window, counted from its own server state.
    Wait(1.6);
    EXPECT_EQ(Doors::Local(other, false, false), 1) << "after 1.5 s any change counts";
}

TEST_F(DoorsTest, AServerStateCancelsAPendingChangeUnlessItRepeatsTheAgreedOne) {
    Doors::Remote(kDoor, 1, true);
    Doors::Local(kDoor, false, true);
    EXPECT_EQ(Doors::Remote(kDoor, 2, true), 0) << "the agreed state again: the change still waits";
    EXPECT_TRUE(Doors::Backlog());
    // Closed differs from the agreed open state, so the server wins and the queue empties,
    // although the player had asked for the same.
    EXPECT_EQ(Doors::Remote(kDoor, 3, false), 1);
    EXPECT_FALSE(Doors::Backlog());
    EXPECT_EQ(Doors::Desired(kDoor), 0);
}

TEST_F(DoorsTest, SixGoAtOnceAndTheSeventhAThirdOfASecondLater) {
    for (uint64_t i = 1; i <= 7; ++i) Doors::Local(DoorKey(0x1000000ull * i), true, true);
    for (int i = 0; i < 6; ++i) EXPECT_NE(Take(), "") << i;
    EXPECT_EQ(Take(), "");
    // 0.3 s at three tokens a second makes 0.9, not yet a whole one; the next 0.04 s brings it to
    // 1.02.
    Wait(0.3);
    EXPECT_EQ(Take(), "");
    Wait(0.04);
    EXPECT_EQ(Take(), "/door 0000000007000000 1");
}

TEST_F(DoorsTest, ADoorIsNotSentAgainWithinThreeTenths) {
    Doors::Local(kDoor, true, true);
    EXPECT_NE(Take(), "");
    Wait(0.1);
    Doors::Local(kDoor, false, true);
    EXPECT_EQ(Take(), "");
    // 0.29 s since the send is still too early; 0.02 s more makes 0.31 and passes. Tokens are
    // plentiful here, so only the gap holds the door back.
    Wait(0.19);
    EXPECT_EQ(Take(), "");
    Wait(0.02);
    EXPECT_EQ(Take(), "/door 0000000001000000 0");
}

TEST_F(DoorsTest, EvictionTakesTheLeastRecentlyUsedDoorThatWaitsForNothing) {
    Doors::Local(kDoor, true, true);  // pending, and the oldest of all
    // Adds 599 settled doors to the pending one, which fills the map to its 600 records.
    for (uint64_t i = 2; i <= 600; ++i) Doors::Remote(DoorKey(0x1000000ull * i), 1, true);
    // The 601st door forces one eviction. The pending door has the oldest touch but is passed
    // over, so door 2 goes.
    Doors::Remote(DoorKey(0x1000000ull * 601), 1, true);
    EXPECT_EQ(Doors::Desired(kDoor), 1) << "a pending door is never evicted";
    EXPECT_EQ(Doors::Desired(DoorKey(0x2000000)), -1) << "the oldest settled door went";
    EXPECT_EQ(Doors::Desired(DoorKey(0x3000000)), 1);
}

TEST_F(DoorsTest, AHeldDoorIsSentWithItsPlaceAndClearedAtGameStop) {
    auto door = Place(9, {1.5f, -2, 3.25f, 1});
    door->entityId = Engine::EntityID{0x5000000};
    Engine::String key = Doors::Attach(Engine::Handle<Engine::IScriptable>(door.Get()));
    EXPECT_STREQ(key.c_str(), "0000000005000000");
    Doors::Local(key, true, true);
    EXPECT_EQ(Take(), "/door 0000000005000000 1 1.50 -2.00 3.25");
    // The record survives the detach, which is why the close is still sent, now without
    // coordinates.
    Doors::Detach(key);
    Doors::Local(key, false, true);
    EXPECT_EQ(Take(), "") << "within 0.3 s";
    Wait(0.31);
    EXPECT_EQ(Take(), "/door 0000000005000000 0") << "no longer held";
    // Held again so that the log line counts one held door beside the one known state.
    Doors::Attach(Engine::Handle<Engine::IScriptable>(door.Get()));
    Doors::Clear();
    EXPECT_TRUE(Logged("[doors] cleared: 1 doors held, 1 states known"));
    EXPECT_EQ(Doors::Desired(key), -1);
}

TEST_F(DoorsTest, CallsOffTheGameThreadAreRefused) {
    // Start values that no refused call returns, so the checks show that the thread really wrote
    // its results.
    int32_t local = -9;
    std::string taken = "x";
    bool backlog = true;
    Doors::Local(kDoor, true, true);
    std::thread([&] {
        local = Doors::Local(kDoor, false, true);
        taken = Doors::Take().c_str();
        backlog = Doors::Backlog();
    }).join();
    EXPECT_EQ(local, 0);
    EXPECT_EQ(taken, "");
    EXPECT_FALSE(backlog);
    // The refused close left the queued open as it was.
    EXPECT_EQ(Doors::Desired(kDoor), 1);
}

}  // namespace
}  // namespace Vantorel
