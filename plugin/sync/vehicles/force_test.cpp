/*
 * Drives VehicleForce against the test engine, which records what the module asks of it. A test
 * places a car through the fixture, calls Apply, PlaceTraffic, PlaceUnforced or HandBack, then
 * compares the recorded placements, the recorded switches in their order, and the number of
 * matching log lines. Those records pile up over calls, so a test that wants the effect of one
 * step clears them just before it. The tests that change the expected build bytes do so before
 * their first call into the module.
 */
#include "plugin/sync/vehicles/force.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

#include "platform/engine/code_stub.h"
#include "plugin/sync/vehicles/test_fixture.h"

namespace Vantorel {
namespace {

class VehicleForceTest : public Testing::VehicleTest {
protected:
    // The default net id 2000 yields the entity 7000 that the log lines and IsForced checks below
    // expect; a second car in one test needs a net id of its own.
    Engine::Handle<Engine::IScriptable> Car(uint64_t netId = 2000) {
        return Engine::Handle<Engine::IScriptable>(PlaceCar(netId, {0, 0, 0, 1}).Get());
    }
    static Engine::EntityID IdOf(const Engine::Handle<Engine::IScriptable>& car) {
        return static_cast<Engine::VehicleObject*>(car.Get())->entityId;
    }
};

TEST_F(VehicleForceTest, ABadTargetIsRefused) {
    auto car = Car();
    struct Case {
        const char* name;
        Engine::Vector4 position;
        Engine::Quaternion orientation;
        bool placed;
    } cases[] = {
        {"a plain target", {100, -200, 5, 1}, {0, 0, 0, 1}, true},
        {"a quaternion of squared length 0.9", {0, 0, 0, 1}, {0, 0, 0, std::sqrt(0.9f)}, true},
        {"squared length 0.4", {0, 0, 0, 1}, {0, 0, 0, std::sqrt(0.4f)}, false},
        {"squared length 1.6", {0, 0, 0, 1}, {0, 0, 0, std::sqrt(1.6f)}, false},
        {"a position that is no number", {NAN, 0, 0, 1}, {0, 0, 0, 1}, false},
        // 16383 m and more overflow the engine's 17-bit fixed point in 32 bits.
        {"16382.9 m out", {16382.9f, 0, 0, 1}, {0, 0, 0, 1}, true},
        {"16383 m out", {0, -16383, 0, 1}, {0, 0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        // Without this the placements of earlier accepted rows would be counted for the refused
        // ones.
        EngineCalls().placements.clear();
        EXPECT_EQ(VehicleForce::Apply(car, IdOf(car), c.position, c.orientation, 1, true, true), c.placed) << c.name;
        EXPECT_EQ(EngineCalls().placements.size(), c.placed ? 1u : 0u) << c.name;
    }
    EXPECT_FALSE(VehicleForce::Apply(car, IdOf(car), {0, 0, 0, 1}, {0, 0, 0, 1}, NAN, true, true)) << "a strength that is no number";
}

// Positions are scaled by 2^17 = 131072: 1.5 becomes 196608, -2 becomes -262144 and 0.25 becomes
// 32768. The turn of length sqrt(0.9) arrives with length 1, and the strengths 0.5 and 300 arrive
// as 1 and 250, the two ends of the clamp.
TEST_F(VehicleForceTest, ThePlacementTakesFixedPointANormalisedTurnAndAClampedStrength) {
    auto car = Car();
    ASSERT_TRUE(VehicleForce::Apply(car, IdOf(car), {1.5f, -2, 0.25f, 1}, {0, 0, 0, std::sqrt(0.9f)}, 0.5f, true, true));
    ASSERT_TRUE(VehicleForce::Apply(car, IdOf(car), {1.5f, -2, 0.25f, 1}, {0, 0, 0, 1}, 300, true, true));
    const auto& p = EngineCalls().placements;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].transform.position[0], 196608);
    EXPECT_EQ(p[0].transform.position[1], -262144);
    EXPECT_EQ(p[0].transform.position[2], 32768);
    EXPECT_FLOAT_EQ(p[0].transform.orientation[3], 1);
    EXPECT_EQ(p[0].strength, 1);
    EXPECT_EQ(p[1].strength, 250);
}

TEST_F(VehicleForceTest, ACarIsObservedOnceAndAChangedSwitchOnlyChangesItself) {
    auto car = Car();
    // The last two arguments ask for the physics body and for simple movement. Five equal frames
    // must cost one log line and one switch, so the module has to remember what it last set for
    // the car.
    for (int frame = 0; frame < 5; ++frame) VehicleForce::Apply(car, IdOf(car), {0, 0, 0, 1}, {0, 0, 0, 1}, 1, true, false);
    EXPECT_EQ(Count("[vehicleforce] 7000 observed: body kept, simple movement off"), 1);
    EXPECT_EQ(EngineCalls().switches, std::vector<std::string>{"control 0"}) << "a new car leaves its own control";
    EXPECT_TRUE(VehicleForce::IsForced({7000}));
    // From here the list holds what the changed body argument alone causes; control was already
    // off and must not be written again.
    EngineCalls().switches.clear();
    VehicleForce::Apply(car, IdOf(car), {0, 0, 0, 1}, {0, 0, 0, 1}, 1, false, false);
    EXPECT_EQ(EngineCalls().switches, std::vector<std::string>{"body 0"});
    // The changed combination is logged once more, with the new state in the text.
    EXPECT_EQ(Count("[vehicleforce] 7000 observed: body off, simple movement off"), 1);
}

TEST_F(VehicleForceTest, HandingBackRestoresTheCarAndLeavesOthersAlone) {
    auto car = Car();
    auto other = Car(2001);
    // Handing back a car without a record must not touch the engine, since its switches were not
    // set by this module.
    VehicleForce::HandBack(other);
    EXPECT_TRUE(EngineCalls().switches.empty());
    EXPECT_EQ(Count("[vehicleforce]"), 0) << "a car never forced: nothing, not even a line";

    ASSERT_TRUE(VehicleForce::PlaceTraffic(car, {0, 0, 0, 1}, {0, 0, 0, 1}));
    EXPECT_EQ(EngineCalls().switches, (std::vector<std::string>{"control 0", "simple 1", "body 0"}));
    EXPECT_EQ(Count("[vehicleforce] 7000 observed (traffic slot 0): simple movement, physics body off"), 1);
    // A car is either forced or placed unforced; while the record exists the unforced way refuses
    // it, and the same call succeeds at the end, after HandBack.
    EXPECT_FALSE(VehicleForce::PlaceUnforced(car, {0, 0, 0, 1}, {0, 0, 0, 1})) << "a forced car";
    EngineCalls().switches.clear();
    VehicleForce::HandBack(car);
    // The switches are undone in the reverse of the order they were set in: body, then simple
    // movement, then control.
    EXPECT_EQ(EngineCalls().switches, (std::vector<std::string>{"body 1", "simple 0", "control 1"}));
    EXPECT_FALSE(VehicleForce::IsForced({7000}));
    EXPECT_EQ(Count("[vehicleforce] 7000 handed back to its physics"), 1);
    EXPECT_TRUE(VehicleForce::PlaceUnforced(car, {0, 0, 0, 1}, {0, 0, 0, 1}));
}

// WorldChanged drops the records, so the same handle is set up from the start and "control 0" is
// written a second time. The list is cleared after WorldChanged, so switches it might write itself
// are not checked here.
TEST_F(VehicleForceTest, AfterAWorldChangeAKnownCarIsNewAgain) {
    auto car = Car();
    VehicleForce::Apply(car, IdOf(car), {0, 0, 0, 1}, {0, 0, 0, 1}, 1, true, false);
    VehicleForce::WorldChanged();
    EXPECT_FALSE(VehicleForce::IsForced({7000}));
    EngineCalls().switches.clear();
    VehicleForce::Apply(car, IdOf(car), {0, 0, 0, 1}, {0, 0, 0, 1}, 1, true, false);
    EXPECT_EQ(EngineCalls().switches, std::vector<std::string>{"control 0"});
    // Forget drops the record of one entity, where WorldChanged drops those of the old world.
    VehicleForce::Forget({7000});
    EXPECT_FALSE(VehicleForce::IsForced({7000}));
}

TEST_F(VehicleForceTest, SimpleMovementGoesThroughTheMoveSystemLookedUpOncePerWorld) {
    auto car = Car();
    // The raw pointer reads the flag in the vehicle itself, which shows that the switch took
    // effect and was not merely recorded.
    auto* vehicle = static_cast<Engine::VehicleObject*>(car.Get());
    ASSERT_TRUE(VehicleForce::Apply(car, IdOf(car), {0, 0, 0, 1}, {0, 0, 0, 1}, 1, true, true));
    EXPECT_TRUE(vehicle->motion.simpleMovement);
    ASSERT_TRUE(VehicleForce::Apply(car, IdOf(car), {0, 0, 0, 1}, {0, 0, 0, 1}, 1, true, false));
    EXPECT_FALSE(vehicle->motion.simpleMovement) << "switching the bit off";
    EXPECT_EQ(EngineCalls().switches, (std::vector<std::string>{"control 0", "simple 1", "simple 0"}));
    // Two Apply calls switched the movement, yet the lookup was logged once: its result is kept
    // until the world changes.
    EXPECT_EQ(Count("[vehicleforce] simple movement available"), 1);

    VehicleForce::WorldChanged();
    ASSERT_TRUE(VehicleForce::PlaceTraffic(car, {0, 0, 0, 1}, {0, 0, 0, 1}));
    EXPECT_EQ(Count("[vehicleforce] simple movement available"), 2) << "the next world's move system";
    EXPECT_TRUE(vehicle->motion.simpleMovement);
}

TEST_F(VehicleForceTest, AMoveSystemSlotOfAnotherBuildLeavesSimpleMovementOffAndForcingOn) {
    // Must come before the first placement, because the outcome of the lookup is kept for the
    // world.
    Engine::ChangeExpectedBuildByte(Engine::kSimpleMovementBytesId);
    auto car = Car();
    ASSERT_TRUE(VehicleForce::PlaceTraffic(car, {0, 0, 0, 1}, {0, 0, 0, 1}));
    ASSERT_TRUE(VehicleForce::Apply(car, IdOf(car), {0, 0, 0, 1}, {0, 0, 0, 1}, 1, false, false));
    ASSERT_TRUE(VehicleForce::Apply(car, IdOf(car), {0, 0, 0, 1}, {0, 0, 0, 1}, 1, false, true));
    // Both PlaceTraffic and the last Apply ask for simple movement, and the failed lookup is still
    // reported once.
    EXPECT_EQ(Count("[vehicleforce] simple movement NOT available"), 1);
    EXPECT_FALSE(static_cast<Engine::VehicleObject*>(car.Get())->motion.simpleMovement);
    // No "simple" entry appears, while control and body are switched as usual; all three calls
    // still place the car.
    EXPECT_EQ(EngineCalls().switches, (std::vector<std::string>{"control 0", "body 0"}));
    EXPECT_EQ(EngineCalls().placements.size(), 3u);
}

TEST_F(VehicleForceTest, ABuildMismatchLeavesTheModuleOffWithOneWarning) {
    // An empty table leaves no function with bytes to match, so every entry point below must
    // refuse.
    Engine::SetExpectedBuildBytes({});
    auto car = Car();
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(VehicleForce::Apply(car, IdOf(car), {0, 0, 0, 1}, {0, 0, 0, 1}, 1, true, true));
        EXPECT_FALSE(VehicleForce::PlaceTraffic(car, {0, 0, 0, 1}, {0, 0, 0, 1}));
    }
    EXPECT_FALSE(VehicleForce::ProbeOnce());
    // Six refused placements and a refused probe share this one warning; a line for each frame
    // would flood the log.
    EXPECT_EQ(Count("[vehicleforce] engine functions do not match this game build, cars keep the teleport path"), 1);
    EXPECT_TRUE(EngineCalls().placements.empty());
}

// The probe shows what a port to another game build needs: the first bytes of the traffic release
// and, of each move system found, its interface table and the simple movement in slot 62.
TEST_F(VehicleForceTest, TheProbeDumpsTheMoveSystemsTableAndItsSlot62) {
    ASSERT_TRUE(VehicleForce::ProbeOnce());
    std::vector<std::string> lines = LogLines();
    // Returns the lines themselves, not their number, because the slot lines are searched for
    // bytes further down.
    auto starting = [&](const std::string& prefix) {
        std::vector<std::string> found;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                     [&](const std::string& line) { return line.starts_with(prefix); });
        return found;
    };
    EXPECT_EQ(starting("[vehicleforce] probe traffic release: rva 0x").size(), 1u);
    // The two class names are added up since the test accepts either or both; what matters is that
    // at least one system was found and that each has its own table and slot line.
    size_t systems = starting("[vehicleforce] probe: class vehicleIMoveSystem, system 0x").size() +
                     starting("[vehicleforce] probe: class vehicleMoveSystem, system 0x").size();
    ASSERT_GE(systems, 1u);
    EXPECT_EQ(starting("[vehicleforce] probe: class gameIVehicleMoveSystem unknown").size(), 1u);
    std::vector<std::string> tables = starting("[vehicleforce] probe move system table: rva 0x");
    std::vector<std::string> slots = starting("[vehicleforce] probe move system slot 62: rva 0x");
    EXPECT_EQ(tables.size(), systems);
    // Asserted, as the loop at the end would pass without checking anything if there were no slot
    // lines.
    ASSERT_EQ(slots.size(), systems);
    std::optional<std::vector<uint8_t>> expected = Engine::ExpectedBuildBytes(Engine::kSimpleMovementBytesId);
    ASSERT_TRUE(expected);
    std::string leading;
    for (size_t i = 0; i < Engine::kSimpleMovementBytes; ++i) {
        // Two hex digits, a space and the terminator fill the four characters; the byte 10 gives
        // "0a ".
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", (*expected)[i]);
        leading += hex;
    }
    // The ": " in front ties the match to the start of the dump, so the same bytes further along
    // do not count.
    for (const std::string& slot : slots) EXPECT_NE(slot.find(": " + leading), std::string::npos) << slot;
}

TEST_F(VehicleForceTest, ATrafficReleaseOfAnotherBuildIsLeftOutWithItsWarning) {
    Engine::BuildBytesTable table;
    // These three functions get the bytes the test engine really has and therefore match. The
    // traffic release is left out of the table, which must cost its own feature and one warning,
    // while ProbeOnce still succeeds.
    for (uint32_t id : {Engine::kVehiclePlacementAddressId, Engine::kVehiclePhysicsFlagAddressId,
                        Engine::kVehicleControlSwitchAddressId}) {
        Engine::BuildBytes own = Engine::StubLeadingBytes(id);
        table[id] = {own.begin(), own.end()};
    }
    Engine::SetExpectedBuildBytes(table);
    EXPECT_TRUE(VehicleForce::ProbeOnce());
    EXPECT_EQ(Count("[vehicleforce] traffic release does not match this game build, traffic cars keep their lane"), 1);
}

}  // namespace
}  // namespace Vantorel
