/*
 * Drives the module from both ends through its public calls: props of the test engine break on a
 * stepped physics thread, and the tests compare the polled text, return codes, log lines and size
 * of the seen table. Seconds moves the clock, so the hold times and the 30-second statistics are
 * reached without waiting. UpdateWorldDestructionHook comes before PhysicsStep wherever a break is
 * to be queued, because the detour queues nothing until it is attached and active.
 */
#include "plugin/sync/destruction/world_destruction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "platform/engine/build_bytes.h"
#include "platform/engine/code_stub.h"
#include "platform/engine/physical_destruction.h"
#include "platform/engine/physics_thread.h"
#include "platform/engine/world.h"
#include "platform/win/clock.h"
#include "plugin/sync/vehicles/effects.h"
#include "plugin/sync/vehicles/test_fixture.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

// Above 0xffffff, the highest id the module refuses, so this prop and its neighbours pass the
// range check.
constexpr uint64_t kProp = 0x2000000;  // 33554432

class WorldDestructionTest : public Testing::VehicleTest {
protected:
    void SetUp() override {
        TestSupport::UseInProcessLoader();  // before the session's own log sink
        VehicleTest::SetUp();
        // The module's state lives as long as the process, so every test starts from a reset. That
        // also drops the game handle, which is why it is set afterwards.
        ResetWorldDestruction();
        SetWorldDestructionGame(&System());
    }
    void TearDown() override {
        ResetWorldDestruction();
        VehicleTest::TearDown();
    }
    // A prop of the world with one destruction component.
    Engine::PhysicalDestructionComponent* Prop(uint64_t id, Engine::Vector4 at, const char* name = "glass_pane") {
        Engine::Handle<Engine::Entity> prop = Engine::AddWorldEntity(Engine::EntityID{id}, at);
        return Engine::AddPhysicalDestruction(*prop.Get(), name);
    }
    // One step of the engine's physics thread.
    void PhysicsStep() {
        physics_.Step(1.0f / 60);
        // The tests poll right after this, so the step has to be over when it returns.
        physics_.Finish();
    }
    void Seconds(double seconds) { Win::AdvanceSteadyClock(static_cast<int64_t>(seconds * 1e9)); }

    Engine::PhysicsThread physics_;
};

// The cases cover a minus lost in rounding, padding to two decimals, numbers that are not finite,
// the limit of 1e9 itself and a size beyond it.
TEST(DestructionNumberText, EachNumberHasExactlyTwoDecimals) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {-0.004f, "0.00"}, {12.346f, "12.35"}, {-3.1f, "-3.10"},   {0, "0.00"},        {7, "7.00"},
        {NAN, "0.00"},     {INFINITY, "0.00"}, {-2e9f, "0.00"},    {1e9f, "1000000000.00"}, {-0.3f, "-0.30"},
    };
    for (const Case& c : cases) EXPECT_EQ(DestructionNumberText(c.value), c.text) << c.value;
}

TEST_F(WorldDestructionTest, APropThatBreaksHereIsReportedOnce) {
    UpdateWorldDestructionHook();
    EXPECT_EQ(Count("[worlddestruction] hook attached at image offset 0x"), 1);
    auto* glass = Prop(kProp, {12.346f, -3.1f, -0.004f, 1});
    PhysicsStep();
    EXPECT_EQ(PollWorldDestruction(), "") << "nothing broke";
    glass->RequestFracture(3);
    PhysicsStep();
    EXPECT_EQ(PollWorldDestruction(), "33554432|glass_pane|12.35|-3.10|0.00");
    EXPECT_EQ(PollWorldDestruction(), "");
    // The flag is already set before this update, so the detour sees no change.
    PhysicsStep();
    EXPECT_EQ(PollWorldDestruction(), "") << "a broken prop breaks once";
}

TEST_F(WorldDestructionTest, BreaksThatCannotBeToldAreCountedAndDropped) {
    UpdateWorldDestructionHook();
    auto* engineProp = Prop(5000, {0, 0, 0, 1});  // an id of the engine's own range
    auto* spaced = Prop(kProp + 1, {0, 0, 0, 1}, "glass pane");
    auto* nameless = Prop(kProp + 2, {0, 0, 0, 1});
    // A bare hash in place of a name: the text the pool gives for it has to fail the name check or
    // the hash comparison.
    nameless->name = Engine::CName(uint64_t{0x1234567});
    auto* detached = Prop(kProp + 3, {0, 0, 0, 1});
    detached->entity->attachState = 0;
    auto* sound = Prop(kProp + 4, {1, 2, 3, 1});
    for (auto* prop : {engineProp, spaced, nameless, detached, sound}) prop->RequestFracture(1);
    PhysicsStep();
    // One poll goes through all five events, since the four bad ones are dropped inside its loop.
    EXPECT_EQ(PollWorldDestruction(), "33554436|glass_pane|1.00|2.00|3.00") << "the one sound break, after the others";
    Seconds(30);
    UpdateWorldDestructionHook();
    // Rejected are id 5000, the name with a space and the bare hash; the detached prop is the one
    // not found. The 30 seconds count from the first update call, which started the window.
    EXPECT_EQ(Count("[worlddestruction] calls 5, transitions 5, issued 1, applied 0, not found 1, dropped as echo 0, "
                    "rejected 3"),
              1);
    Seconds(30);
    UpdateWorldDestructionHook();
    EXPECT_EQ(Count("[worlddestruction] calls"), 1) << "only a change is logged";
}

TEST_F(WorldDestructionTest, APropTheServerNamesBreaksWithinTwelveMetres) {
    UpdateWorldDestructionHook();
    auto* glass = Prop(kProp, {10, 0, 0, 1});
    // 22.01 - 10 is 12.01, whose square of about 144.24 is over 144; 12 squared is 144 itself and
    // passes.
    EXPECT_EQ(ApplyWorldDestruction("33554432", "glass_pane", 5, 22.01f, 0, 0), -1) << "12.01 m away";
    EXPECT_FALSE(glass->fractureRequested);
    EXPECT_EQ(ApplyWorldDestruction("33554432", "glass_pane", 5, 22, 0, 0), 1) << "12 m away";
    EXPECT_EQ(glass->fractureVelocity, 5);
    PhysicsStep();
    EXPECT_TRUE(glass->Fractured());
    EXPECT_EQ(PollWorldDestruction(), "") << "the echo of the server's own break";
    EXPECT_EQ(ApplyWorldDestruction("33554432", "glass_pane", 5, 10, 0, 0), 1) << "already broken";

    const std::string tooLong(65, 'a');
    struct Case {
        const char* name;
        const char* id;
        const char* comp;
        float velocity;
        float x;
        int32_t code;
    } cases[] = {
        {"no id", "", "glass_pane", 1, 10, -1},
        {"id 0", "0", "glass_pane", 1, 10, -1},
        {"not a number", "33554432a", "glass_pane", 1, 10, -1},
        {"beyond 64 bits", "18446744073709551616", "glass_pane", 1, 10, -1},
        {"the engine's range", "16777215", "glass_pane", 1, 10, -1},
        {"a name with a space", "33554433", "glass pane", 1, 10, -1},
        {"a name too long", "33554433", tooLong.c_str(), 1, 10, -1},
        {"a place that is no number", "33554433", "glass_pane", 1, NAN, -1},
        {"a prop the world lacks", "33554499", "glass_pane", 1, 10, 0},
        {"a component it lacks", "33554433", "door", 1, 10, -1},
    };
    // This prop stands where the cases put it, at x 10, so those with id 33554433 fail only for
    // the reason they state.
    Prop(kProp + 1, {10, 0, 0, 1});
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyWorldDestruction(c.id, c.comp, c.velocity, c.x, 0, 0), c.code) << c.name;
    }
}

TEST_F(WorldDestructionTest, TheVelocityIsKeptWithinItsRange) {
    struct Case {
        float velocity;
        float given;
    } cases[] = {{0, 0.1f}, {NAN, 0.1f}, {900, 500}, {42, 42}};
    // The hook is not installed in this test: applying works without the detour. Each case gets a
    // prop of its own, so no earlier request shows in the result.
    uint64_t id = kProp;
    for (const Case& c : cases) {
        auto* glass = Prop(id, {0, 0, 0, 1});
        EXPECT_EQ(ApplyWorldDestruction(std::to_string(id), "glass_pane", c.velocity, 0, 0, 0), 1);
        EXPECT_EQ(glass->fractureVelocity, c.given) << c.velocity;
        ++id;
    }
}

TEST_F(WorldDestructionTest, APropTheServerNamedOnceIsNeverReported) {
    UpdateWorldDestructionHook();
    auto* glass = Prop(kProp, {0, 0, 0, 1});
    // Refused for its distance, yet the entry is already marked remote.
    EXPECT_EQ(ApplyWorldDestruction("33554432", "glass_pane", 1, 100, 0, 0), -1) << "too far to break";
    // Longer than the 15 and 60 second holds, so only the remote mark is left to drop the break.
    Seconds(120);
    glass->RequestFracture(1);
    PhysicsStep();
    EXPECT_EQ(PollWorldDestruction(), "");
}

TEST_F(WorldDestructionTest, AReportedPropIsAnEchoForAMinute) {
    UpdateWorldDestructionHook();
    auto* glass = Prop(kProp, {0, 0, 0, 1});
    glass->RequestFracture(1);
    PhysicsStep();
    EXPECT_NE(PollWorldDestruction(), "");
    glass->fractured = 0;  // the game rebuilt it
    // Still inside the 60 s hold. The break dropped here does not renew it, so 2 s more, 61 s
    // after the report, are enough.
    Seconds(59);
    glass->RequestFracture(1);
    PhysicsStep();
    EXPECT_EQ(PollWorldDestruction(), "");
    glass->fractured = 0;
    Seconds(2);
    glass->RequestFracture(1);
    PhysicsStep();
    EXPECT_EQ(PollWorldDestruction(), "33554432|glass_pane|0.00|0.00|0.00");
}

TEST_F(WorldDestructionTest, AFullSeenTableDropsTheUnprotectedThenTheLeastRecentlyTouched) {
    UpdateWorldDestructionHook();
    auto* first = Prop(kProp, {0, 0, 0, 1});
    ASSERT_EQ(ApplyWorldDestruction("33554432", "glass_pane", 1, 100, 0, 0), -1);  // named by the server, oldest
    // A millisecond makes the first entry strictly the oldest; on a tie the eviction could pick
    // another.
    Seconds(0.001);
    // Adds 4095 entries for props that do not exist. Each call returns 0 but leaves a remote mark,
    // which brings the table to 4096.
    for (uint64_t i = 1; i < 4096; ++i) ApplyWorldDestruction(std::to_string(kProp + 100 + i), "glass_pane", 1, 0, 0, 0);
    EXPECT_EQ(WorldDestructionSeenEntries(), 4096u);
    // Every entry is remote and so protected; the first stage of eviction frees nothing, and the
    // oldest entry, kProp, makes room.
    ApplyWorldDestruction("99999999", "glass_pane", 1, 0, 0, 0);
    EXPECT_EQ(WorldDestructionSeenEntries(), 4096u);
    first->RequestFracture(1);
    PhysicsStep();
    EXPECT_EQ(PollWorldDestruction(), "33554432|glass_pane|0.00|0.00|0.00") << "the oldest went, protected or not";

    // Now the reported prop is the newest entry; a minute later it is no longer protected and goes
    // first, before any older entry.
    Seconds(61);
    // Only kProp's entry has run out of protection, its sent mark being 61 s old. It goes and the
    // new one comes in: 4096 - 1 + 1.
    ApplyWorldDestruction("99999998", "glass_pane", 1, 0, 0, 0);
    EXPECT_EQ(WorldDestructionSeenEntries(), 4096u);
    first->fractured = 0;
    first->RequestFracture(1);
    PhysicsStep();
    EXPECT_EQ(PollWorldDestruction(), "33554432|glass_pane|0.00|0.00|0.00");
}

TEST_F(WorldDestructionTest, AChangedWorldForgetsWhatWasQueuedAndSeen) {
    UpdateWorldDestructionHook();
    auto* glass = Prop(kProp, {0, 0, 0, 1});
    // Puts an entry into the seen table through a prop that is not there, while the fracture below
    // fills the queue, so both have something to lose.
    ApplyWorldDestruction("33554499", "glass_pane", 1, 0, 0, 0);
    glass->RequestFracture(1);
    PhysicsStep();
    VehicleFx::WorldChanged();
    EXPECT_EQ(WorldDestructionSeenEntries(), 0u);
    EXPECT_EQ(PollWorldDestruction(), "");
}

TEST_F(WorldDestructionTest, SwitchedOffOrOffTheGameThreadNothingHappens) {
    UseOptions("world_destruction=0\n");
    UpdateWorldDestructionHook();
    EXPECT_EQ(Count("[worlddestruction] hook"), 0);
    auto* glass = Prop(kProp, {0, 0, 0, 1});
    EXPECT_EQ(ApplyWorldDestruction("33554432", "glass_pane", 1, 0, 0, 0), -1);
    EXPECT_FALSE(glass->fractureRequested);

    UseOptions("");
    UpdateWorldDestructionHook();
    // Neither function returns these values, so the checks below show that the thread really made
    // both calls.
    int32_t elsewhere = -5;
    std::string polled = "untouched";
    std::thread([&] {
        elsewhere = ApplyWorldDestruction("33554432", "glass_pane", 1, 0, 0, 0);
        polled = PollWorldDestruction();
    }).join();
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(polled, "");
    EXPECT_FALSE(glass->fractureRequested);

    // Off again while attached: breaks go uncounted as transitions and unqueued.
    glass->RequestFracture(1);
    UseOptions("world_destruction=0\n");
    UpdateWorldDestructionHook();
    PhysicsStep();
    UseOptions("");
    UpdateWorldDestructionHook();
    EXPECT_EQ(PollWorldDestruction(), "");
}

TEST_F(WorldDestructionTest, AnotherGameBuildLeavesPropsAloneWithOneWarning) {
    Engine::BuildBytes other = Engine::StubLeadingBytes(Engine::kDestructionUpdateAddressId);
    // One changed byte in the expected code is enough for the checked lookup to refuse the
    // function.
    other[3] ^= 0xFF;
    Engine::SetExpectedBuildBytes({{Engine::kDestructionUpdateAddressId, {other.begin(), other.end()}}});
    // Three frames but one warning: the failed attempt is not repeated.
    for (int frame = 0; frame < 3; ++frame) UpdateWorldDestructionHook();
    EXPECT_EQ(Count("[worlddestruction] hook not installed: the function at image offset 0x"), 1);
    auto* glass = Prop(kProp, {0, 0, 0, 1});
    glass->RequestFracture(1);
    PhysicsStep();
    EXPECT_TRUE(glass->Fractured());
    EXPECT_EQ(PollWorldDestruction(), "");
}

}  // namespace
}  // namespace Vantorel
