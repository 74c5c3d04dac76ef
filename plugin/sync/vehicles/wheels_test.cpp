/*
 * Plays follower frames through WriteRemoteWheels on placed test cars and checks what lands in
 * their wheel physics and steering input. Spin is compared as speed over tire radius, and angle in
 * degrees although the input is in radians. Refusals and the build check show in log lines, which
 * the tests count. The wheel table outlives a single write, so release, eviction and forgetting
 * are judged by its entry count together with the steering left in the car. Tests that limit the
 * matching build do so before their first write, because the result of that check is kept until it
 * is reset.
 */
#include "plugin/sync/vehicles/wheels.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <new>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/engine/code_stub.h"
#include "platform/engine/vehicle_wheels.h"
#include "plugin/sync/vehicles/effects.h"
#include "plugin/sync/vehicles/test_fixture.h"

namespace Vantorel {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class RemoteWheelsTest : public Testing::VehicleTest {
protected:
    // A game build whose functions match this one's only at these ids.
    static void PlayBuildMatchingOnly(std::initializer_list<uint32_t> ids) {
        // Starts from an empty table, so a function whose id is not passed has no expected bytes
        // and counts as not matching.
        Engine::BuildBytesTable table;
        for (uint32_t id : ids) {
            Engine::BuildBytes own = Engine::StubLeadingBytes(id);
            table[id] = {own.begin(), own.end()};
        }
        Engine::SetExpectedBuildBytes(table);
    }
    // The entity id is the net id plus 5000, so the default car 2000 appears in the log as 7000.
    Engine::Handle<Engine::VehicleObject> Car(uint64_t netId = 2000) { return PlaceCar(netId, {0, 0, 0, 1}); }
    static Engine::Handle<Engine::IScriptable> AsEntity(const Engine::Handle<Engine::VehicleObject>& car) {
        return Engine::Handle<Engine::IScriptable>(car.Get());
    }
    // One frame of the follower: 7 m/s, a quarter turn of the wheel, half steer.
    static void Write(const Engine::Handle<Engine::VehicleObject>& car, float speed = 7, float steer = 0.5f,
                      float angle = kPi / 2, float radius = 0.4f, float dt = 1.0f / 60) {
        WriteRemoteWheels(AsEntity(car), car->entityId, angle, speed, steer, radius, dt);
    }
};

TEST_F(RemoteWheelsTest, EveryWheelSpinsWithTheGroundSpeedAndTheCarSteers) {
    auto car = Car();
    Write(car);
    Engine::WheelPhysics& wheels = *car->wheelPhysics;
    for (uint32_t i = 0; i < 4; ++i) {
        // 7 m/s over the car's own 0.35 m gives 20 rad/s; the 0.4 m passed in would give 17.5.
        EXPECT_NEAR(wheels.Spin(i), 7 / 0.35f, 1e-4) << "the engine's own radius first, wheel " << i;
        EXPECT_NEAR(wheels.Angle(i), 90, 1e-3) << i;
    }
    EXPECT_EQ(car->steeringInput, 0.5f);
    EXPECT_EQ(Count("[wheels] this game build matches: car table yes, bike table yes, tire radius from the engine yes"),
              1);

    // The engine turns the wheels on from there.
    auto integrate = reinterpret_cast<Engine::WheelIntegratorFn>(Engine::ResolveAddress(Engine::kWheelIntegratorAddressId));
    // 0.1 s at 20 rad/s adds 2 rad, about 114.6 degrees, to the 90 written. This shows that spin
    // and angle are in the units the integrator works with.
    integrate(&wheels, 0.1f);
    EXPECT_NEAR(wheels.Angle(0), 90 + 2 * 57.29578f, 1e-2);
}

// The own radius counts between 0.1 m and 1.5 m, then the given one under a lower limit too, then
// 0.34 m. At 6 m/s the three sources give 20, 15 and about 17.6 rad/s, far enough apart to tell
// which one was used.
TEST_F(RemoteWheelsTest, TheRadiusIsTheEnginesThenTheGivenOneThenTheDefault) {
    struct Case {
        const char* name;
        float own;
        uint32_t radiusCount;
        float given;
        float radius;
    } cases[] = {
        {"the engine's", 0.3f, 4, 0.4f, 0.3f},
        {"the engine's beyond 1.5 m", 2.0f, 4, 0.4f, 0.4f},
        {"the engine's below 0.1 m", 0.05f, 4, 0.4f, 0.4f},
        {"the engine has none", 0.3f, 0, 0.4f, 0.4f},
        {"nothing usable", 0, 0, 0.05f, 0.34f},
        {"a given radius that is no number", 0, 0, NAN, 0.34f},
    };
    uint64_t netId = 2000;
    for (const Case& c : cases) {
        auto car = Car(netId++);
        for (uint32_t i = 0; i < 4; ++i) car->wheelPhysics->SetRadius(i, c.own);
        // Set apart from the radii: in the case where the engine has none, 0.3 m is still stored
        // and the count of 0 alone rules it out.
        car->wheelPhysics->SetRadiusCount(c.radiusCount);
        Write(car, 6, 0, 0, c.given);
        EXPECT_NEAR(car->wheelPhysics->Spin(0), 6 / c.radius, 1e-3) << c.name;
    }
}

// Angles wrap into one turn: -90 degrees becomes 270 and 450 becomes 90. Steer is clamped to
// -1..1, and an input that is not finite becomes 0.
TEST_F(RemoteWheelsTest, AnglesAndSteerAreBroughtIntoTheirRange) {
    struct Case {
        float angle;
        float steer;
        float degrees;
        float input;
    } cases[] = {
        {-kPi / 2, 3, 270, 1}, {5 * kPi / 2, -3, 90, -1}, {NAN, NAN, 0, 0}, {INFINITY, 0.25f, 0, 0.25f},
    };
    // One car serves the whole list, so the zeros expected for NAN must really be written over the
    // 90 degrees and the -1 of the case before.
    auto car = Car();
    for (const Case& c : cases) {
        Write(car, 5, c.steer, c.angle);
        EXPECT_NEAR(car->wheelPhysics->Angle(3), c.degrees, 1e-2) << c.angle;
        EXPECT_EQ(car->steeringInput, c.input) << c.steer;
    }
}

// A speed that is no number holds back the steering as well, while wheels that are not active lose
// just spin and angle and the car still steers.
TEST_F(RemoteWheelsTest, TheOptionsAndTheWheelStateChooseWhatIsWritten) {
    struct Case {
        const char* name;
        const char* options;
        float speed;
        bool active;
        bool spins;
        bool steers;
    } cases[] = {
        {"everything", "", 5, true, true, true},
        {"read only with the script input alone", "veh_wheels=2\n", 5, true, false, false},
        {"off", "veh_wheels=0\n", 5, true, false, false},
        {"no steering", "veh_wheels_steer=0\n", 5, true, true, false},
        {"a speed that is no number", "", NAN, true, false, false},
        {"wheels the engine does not simulate now", "", 5, false, false, true},
    };
    // A new car for each case starts with zero spin, angle and steering, so a value other than 0
    // can only come from this case's write.
    uint64_t netId = 2000;
    for (const Case& c : cases) {
        UseOptions(c.options);
        auto car = Car(netId++);
        car->wheelPhysics->SetActive(c.active);
        Write(car, c.speed, 0.5f);
        EXPECT_EQ(car->wheelPhysics->Spin(1) != 0, c.spins) << c.name;
        EXPECT_EQ(car->wheelPhysics->Angle(1) != 0, c.spins) << c.name;
        EXPECT_EQ(car->steeringInput != 0, c.steers) << c.name;
    }
}

TEST_F(RemoteWheelsTest, ACarLaidOutOtherwiseIsRefusedOnceAndLeftUntouched) {
    struct Case {
        const char* name;
        // Breaks one property of an otherwise valid car, so the refusal can be traced to that
        // check.
        void (*spoil)(Engine::VehicleObject& car);
        const char* line;
    } cases[] = {
        {"not wheeled", [](Engine::VehicleObject& car) { car.wheeled = false; }, "not a wheeled vehicle"},
        {"detached", [](Engine::VehicleObject& car) { car.attachState = 0; }, "not a wheeled vehicle"},
        {"no wheel physics", [](Engine::VehicleObject& car) { car.wheelPhysics = nullptr; }, "no wheel physics object"},
        {"another car's", [](Engine::VehicleObject& car) { car.wheelPhysics->SetVehicle(&car + 1); },
         "the wheel physics object belongs to another vehicle"},
        {"an unknown class", [](Engine::VehicleObject& car) { car.wheelPhysics->SetClassTable(&car); },
         "unknown wheel physics class (table at image offset 0x"},
        {"no wheels", [](Engine::VehicleObject& car) { car.wheelPhysics->SetWheelCount(0); },
         "wheel count outside 1..4"},
        {"five wheels", [](Engine::VehicleObject& car) { car.wheelPhysics->SetWheelCount(5); },
         "wheel count outside 1..4"},
    };
    uint64_t netId = 2000;
    for (const Case& c : cases) {
        auto car = Car(netId);
        // Kept because one case sets the car's pointer to null; the spin is read through this
        // copy, and the pointer is put back at the end of the round.
        Engine::WheelPhysics* own = car->wheelPhysics;
        c.spoil(*car.Get());
        // Three frames against one expected line: a refusal that repeats is logged once per car.
        for (int frame = 0; frame < 3; ++frame) Write(car);
        std::string prefix = "[wheels] " + std::to_string(netId + 5000) + ": refused, " + c.line;
        EXPECT_EQ(Count(prefix), 1) << c.name;
        EXPECT_EQ(own->Spin(0), 0) << c.name;
        EXPECT_EQ(car->steeringInput, 0) << c.name;
        car->wheelPhysics = own;
        ++netId;
    }
}

TEST_F(RemoteWheelsTest, WheelMemoryThatCannotBeWrittenGivesAFaultAndNoCrash) {
    auto car = Car();
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    // Built while the page is still writable, since the constructor has to store its fields; the
    // lock comes after it.
    auto* locked = new (page) Engine::WheelPhysics(car.Get(), Engine::WheelPhysics::Kind::Car, 4, 0.35f);
    ASSERT_EQ(mprotect(page, 4096, PROT_READ), 0);
    Engine::WheelPhysics* own = car->wheelPhysics;
    car->wheelPhysics = locked;
    // The object can be read, so the car passes the layout checks and the fault comes from the
    // first store into the locked page.
    Write(car);
    Write(car);
    EXPECT_EQ(Count("[wheels] 7000: refused, memory fault while reading"), 1);
    EXPECT_EQ(locked->Spin(0), 0);
    EXPECT_EQ(car->steeringInput, 0) << "a refused car is not steered either";

    // The refusal does not stick to the car: with writable memory back in place the next frame
    // goes through. The swap also has to come before munmap, or the car would point into an
    // unmapped page.
    car->wheelPhysics = own;
    Write(car);
    EXPECT_NE(own->Spin(0), 0) << "the car is written again once its memory is";
    munmap(page, 4096);
}

// An input that the wheels hold already is not written again (a read-only page shows it: a write
// would fault), and one that the engine changed meanwhile is set again.
TEST_F(RemoteWheelsTest, OnlyWhatTheWheelsDoNotHoldAlreadyIsWritten) {
    auto car = Car();
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    auto* wheels = new (page) Engine::WheelPhysics(car.Get(), Engine::WheelPhysics::Kind::Car, 4, 0.35f);
    Engine::WheelPhysics* own = car->wheelPhysics;
    car->wheelPhysics = wheels;
    // Fills the page with the inputs that the next two frames repeat; without it they would have
    // something to write and would fault.
    Write(car);
    ASSERT_NEAR(wheels->Angle(0), 90, 1e-3);
    ASSERT_EQ(mprotect(page, 4096, PROT_READ), 0);
    Write(car);
    Write(car);
    EXPECT_EQ(Count("[wheels] 7000: refused, memory fault while reading"), 0) << "the same inputs: nothing written";
    // 8 m/s needs about 22.9 rad/s where the page holds 20, so a store is due and hits the
    // read-only page.
    Write(car, 8);
    EXPECT_EQ(Count("[wheels] 7000: refused, memory fault while reading"), 1) << "another speed is written";

    ASSERT_EQ(mprotect(page, 4096, PROT_READ | PROT_WRITE), 0);
    // Brings the wheels back to the 7 m/s state, so that the changes below are the sole
    // differences the last write has to mend.
    Write(car);
    // Stands in for the engine moving single wheels. The write has to compare with what the memory
    // holds now, not with what it wrote last, or these changes would stay.
    wheels->SetAngle(2, 10);
    wheels->SetSpin(3, 1);
    car->steeringInput = 0;
    Write(car);
    EXPECT_NEAR(wheels->Angle(2), 90, 1e-3);
    EXPECT_NEAR(wheels->Spin(3), 7 / 0.35f, 1e-4);
    EXPECT_EQ(car->steeringInput, 0.5f);
    car->wheelPhysics = own;
    munmap(page, 4096);
}

TEST_F(RemoteWheelsTest, AReleasedCarStraightensItsSteeringOnlyWhereItWasSteered) {
    auto steered = Car(2000);
    auto untouched = Car(2001);
    Write(steered, 5, 0.7f);
    // Switched off after the first car was steered and before the second is written. Both get a
    // table entry, but the second has no steering of ours to take back.
    UseOptions("veh_wheels_steer=0\n");
    untouched->steeringInput = 0.3f;  // its own driver's
    Write(untouched, 5, 0.7f);
    EXPECT_EQ(RemoteWheelsEntries(), 2u);

    ReleaseRemoteWheels(AsEntity(steered));
    ReleaseRemoteWheels(AsEntity(untouched));
    EXPECT_EQ(steered->steeringInput, 0);
    EXPECT_EQ(untouched->steeringInput, 0.3f);
    EXPECT_EQ(RemoteWheelsEntries(), 0u);

    UseOptions("");
    Write(steered, 5, 0.7f);
    // The effects module passes its forget on to the wheel table. Unlike a release it leaves the
    // steering at 0.7, as the car may be gone.
    VehicleFx::Forget(steered->entityId);
    EXPECT_EQ(RemoteWheelsEntries(), 0u);
    EXPECT_EQ(steered->steeringInput, 0.7f) << "a forgotten car is not written";
    Write(steered, 5, 0.7f);
    Write(untouched, 5, 0.7f);
    VehicleFx::WorldChanged();
    EXPECT_EQ(RemoteWheelsEntries(), 0u);
}

// The table holds 256 cars, so the 257th pushes one out. Eviction acts like a release: the
// steering of the car that loses its entry is set to 0.
TEST_F(RemoteWheelsTest, AFullTableGivesUpItsLeastRecentlyUsedCarStraightened) {
    std::vector<Engine::Handle<Engine::VehicleObject>> cars;
    for (uint64_t i = 0; i < 257; ++i) cars.push_back(Car(2000 + i));
    for (size_t i = 0; i < 256; ++i) Write(cars[i], 5, 0.5f);
    Write(cars[0], 5, 0.6f);  // the first car is used again: the second is now the oldest
    Write(cars[256], 5, 0.5f);
    EXPECT_EQ(RemoteWheelsEntries(), 256u);
    EXPECT_EQ(cars[1]->steeringInput, 0) << "evicted, its steering goes back to the centre";
    EXPECT_EQ(cars[0]->steeringInput, 0.6f);
    EXPECT_EQ(cars[2]->steeringInput, 0.5f);
    EXPECT_EQ(cars[256]->steeringInput, 0.5f);
}

TEST_F(RemoteWheelsTest, AMovingCarsStatusIsLoggedEveryFiveSeconds) {
    auto car = Car();
    car->mask = 0x2a;
    auto standing = Car(2001);
    // 660 frames of 1/60 s make 11 s, which hold two full periods of five seconds, hence two
    // lines.
    for (int frame = 0; frame < 60 * 11; ++frame) {
        Write(car, 7, 0.25f, kPi);
        Write(standing, 0.4f, 0.25f, kPi);
    }
    // The angle read equals the one written because an earlier frame has already stored half a
    // turn; the spin is 7 / 0.35.
    EXPECT_EQ(Count("[wheels] 7000: mask 0x2a, wheels 4, active 1, angle read 180.0 -> written 180.0, spin read 20.00 "
                    "-> written 20.00, radius 0.350, mode 3"),
              2);
    EXPECT_EQ(Count("[wheels] 7001: mask"), 0) << "a standing car";
}

TEST_F(RemoteWheelsTest, AnotherGameBuildLeavesWheelMemoryUntouchedWithOneWarning) {
    // The integrator is left out, and its absence is enough to refuse the build although the other
    // listed functions match. No car gets a table entry then.
    PlayBuildMatchingOnly({Engine::kWheelRangeAddressId, Engine::kWheelActiveFlagAddressId,
                           Engine::kSteeringInputAddressId, Engine::kTireRadiusAddressId});
    auto car = Car();
    for (int frame = 0; frame < 3; ++frame) Write(car);
    EXPECT_EQ(Count("[wheels] refused: this game build does not match (integrator 0, wheel range 1, active flag 1, "
                    "steering input 1, car table 0, bike table 0), wheel and steering memory stays untouched"),
              1);
    EXPECT_EQ(car->wheelPhysics->Spin(0), 0);
    EXPECT_EQ(car->steeringInput, 0);
    EXPECT_EQ(RemoteWheelsEntries(), 0u);
}

// The tire radius function is optional: without it the build still matches, and 8 m/s over the
// given 0.4 m yields 20 rad/s instead of the 22.9 of the car's own 0.35 m.
TEST_F(RemoteWheelsTest, WithoutTheEnginesTireRadiusTheGivenOneTurnsTheWheels) {
    PlayBuildMatchingOnly({Engine::kWheelIntegratorAddressId, Engine::kWheelRangeAddressId,
                           Engine::kWheelActiveFlagAddressId, Engine::kSteeringInputAddressId});
    auto car = Car();
    Write(car, 8, 0, 0, 0.4f);
    EXPECT_EQ(Count("[wheels] this game build matches: car table yes, bike table yes, tire radius from the engine NO"),
              1);
    EXPECT_NEAR(car->wheelPhysics->Spin(2), 8 / 0.4f, 1e-4);
}

TEST_F(RemoteWheelsTest, NothingIsWrittenOffTheGameThread) {
    auto car = Car();
    // Joined before the checks, so the reads below cannot race with the write attempt.
    std::thread([&] { Write(car); }).join();
    EXPECT_EQ(car->wheelPhysics->Spin(0), 0);
    EXPECT_EQ(RemoteWheelsEntries(), 0u);
}

}  // namespace
}  // namespace Vantorel
