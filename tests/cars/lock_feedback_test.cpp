// A lock changed near the player: the door sound on the car and one flash of the blinkers.
#include "platform/engine/record_flats.h"
#include "platform/engine/vehicle_lights.h"
#include "tests/cars/lock_fixture.h"

namespace Cars {
namespace {

class LockFeedback : public LockSuite {
protected:
    // Counts the sounds played on this car alone, so two cars in one test do not mix. The list
    // grows until it is cleared, which the tests do first.
    static int DoorSounds(const Engine::Handle<Engine::Entity>& car) {
        int count = 0;
        for (const Engine::PlayedSound& sound : Engine::PlayedSounds()) {
            if (sound.object == car.Get() && sound.event == Engine::CName("dev_doors_hidden_stop")) ++count;
        }
        return count;
    }
    // Gives the toggles in the order they were made, true for on, and fails the test if a light
    // other than the blinkers was switched.
    static std::vector<bool> Blinkers(const Engine::Handle<Engine::Entity>& car) {
        std::vector<bool> flashes;
        for (const Engine::LightToggle& toggle : Engine::LightToggles(car->entityId)) {
            EXPECT_EQ(toggle.light, Engine::VehicleLight::Blinkers);
            flashes.push_back(toggle.on);
        }
        return flashes;
    }
};

// The cars stand 39 m and 41 m from the origin on opposite sides. Their first lines say unlocked,
// and the second lines with flag 1 are the change.
TEST_F(LockFeedback, ACarWithin40MetresSoundsAndFlashesOnceAndOneFartherDoesNot) {
    Engine::ClearPlayedSounds();
    Engine::Handle<Engine::Entity> near = Car("701", {0, 39, 0, 1}, 0, "owned", 1);
    Engine::Handle<Engine::Entity> far = Car("702", {0, -41, 0, 1}, 0, "owned", 2);
    CarLine("701", 1, "owned", 1);
    CarLine("702", 1, "owned", 2);
    EXPECT_EQ(DoorSounds(near), 1);
    EXPECT_EQ(DoorSounds(far), 0);
    Wait(0.4);
    EXPECT_EQ(Blinkers(near), std::vector<bool>{true}) << "on at the next frame, still on";
    // 0.4 + 0.1 = 0.5 s since the change, past the 0.45 s of the flash. The further second shows
    // that no other flash follows.
    Wait(0.1);
    EXPECT_EQ(Blinkers(near), (std::vector<bool>{true, false})) << "off 0.45 s later";
    Wait(1.0);
    EXPECT_EQ(Blinkers(near), (std::vector<bool>{true, false}));
    EXPECT_EQ(Blinkers(far), std::vector<bool>{});
}

TEST_F(LockFeedback, OnlyAChangeOfAKnownCarsLockIsFeedback) {
    Engine::ClearPlayedSounds();
    Engine::Handle<Engine::Entity> car = Car("703", {0, 5, 0, 1}, 2);
    EXPECT_EQ(DoorSounds(car), 0) << "the first line tells the lock, it does not change it";
    // Flag 4 is added while the lock bit stays 0, so a new line alone is no reason for a sound.
    CarLine("703", 2 | 4);
    EXPECT_EQ(DoorSounds(car), 0) << "somebody drives: the lock is as it was";
    // 3 is keyed and locked and 2 is keyed only, so the two lines change the lock twice and give
    // one sound each.
    CarLine("703", 3);
    CarLine("703", 2);
    EXPECT_EQ(DoorSounds(car), 2) << "locked, then unlocked";
}

}  // namespace
}  // namespace Cars
