// What the civil jobs change in the world: the pins of the target and the bags, the taxi driver's
// job car, and the mechanic's repair.
#include <cmath>

#include "platform/engine/game_world.h"
#include "platform/engine/script_world_api.h"
#include "platform/engine/targeting_system.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/vehicle_deformation.h"
#include "platform/engine/world.h"
#include "tests/factions/civil_fixture.h"

namespace Factions {
namespace {

// The suite reads the engine's own entities and vehicles instead of asking the civil system, so a
// car it lost track of would still be seen.
class CivilWorld : public CivilSuite {
protected:
    // Finds the job cars by the tag they carry in the world. A car that was replaced but not
    // removed would therefore raise the count.
    static std::vector<Engine::Handle<Engine::Entity>> JobCars() {
        std::vector<Engine::Handle<Engine::Entity>> cars;
        for (const Engine::Handle<Engine::Entity>& entity : Engine::WorldEntities()) {
            for (const Engine::CName& tag : entity->tags) {
                if (tag == Engine::CName("VantorelCivilCar")) cars.push_back(entity);
            }
        }
        return cars;
    }
    // Spawns a car with one damage of each kind that the repair must undo: a dent, a broken window
    // and a broken tire. The look-at box is needed for the camera's ray to find it. The record has
    // to be a vehicle's, since the cast is not checked.
    static Engine::VehicleObject* Damaged(Engine::Vector4 at) {
        Engine::Handle<Engine::Entity> entity = Engine::SpawnFromRecord(Engine::TweakDBIdOf("Vehicle.StandInCar"), at, {0, 0, 0, 1}, "");
        auto* car = dynamic_cast<Engine::VehicleObject*>(entity.Get());
        // A car's body as the camera's ray meets it.
        Engine::SetLookAtBox(entity->entityId, {1.0f, 2.3f, 1.2f, 0});
        car->deformation->grid[4] = 0.8f;
        car->brokenGlass = {Engine::CName("window_f")};
        car->brokenTires = 1;
        return car;
    }
    // True only when the dents, the glass and the tires are all mended, so a repair that misses
    // one of them fails the tests.
    static bool Whole(const Engine::VehicleObject& car) {
        for (float dent : car.deformation->grid) {
            if (dent != 0) return false;
        }
        return car.brokenGlass.empty() && car.brokenTires == 0;
    }
};

// Each new pin gets the next id, so an id that stays means the pin was left alone. The second text
// moves the target by half a metre on two axes, about 0.71 m in all, and keeps pin 1 at its old
// place.
TEST_F(CivilWorld, TheTargetKeepsItsPinWithinAMetreExceptTheTaxiPickup) {
    Packet("CIVJOB|courier|1|10|20|0|Забрать|0|");
    EXPECT_EQ(Pins(), "1:10.0 20.0 1.0") << "a metre above the target";
    Packet("CIVJOB|courier|1|10.5|20.5|0|Забрать|0|");
    EXPECT_EQ(Pins(), "1:10.0 20.0 1.0") << "the same target";
    Packet("CIVJOB|courier|2|40|20|0|Отдать|0|");
    EXPECT_EQ(Pins(), "2:40.0 20.0 1.0") << "a new target, a new pin";
    Packet("CIVJOB|taxi|1|40|20|0|Пассажир|0|");
    EXPECT_EQ(Pins(), "3:40.0 20.0 1.0") << "the pickup is pinned anew";
    // The very same text again still raises the id from 3 to 4, so the taxi pickup skips the one
    // metre rule.
    Packet("CIVJOB|taxi|1|40|20|0|Пассажир|0|");
    EXPECT_EQ(Pins(), "4:40.0 20.0 1.0");
    Packet("CIVJOB|taxi|2|0|0|0|В пути|0|");
    EXPECT_EQ(Pins(), "") << "no target";
}

// Bags are pinned without any job set. The new id 3 shows that the old pins were removed and not
// moved, and a list with no records leaves none.
TEST_F(CivilWorld, TheBagsArePinnedAndReplacedAsAWhole) {
    Packet("CIVBAGS~5|5|0~8|8|2");
    EXPECT_EQ(Pins(), "1:5.0 5.0 1.0;2:8.0 8.0 3.0");
    Packet("CIVBAGS~1|1|1");
    EXPECT_EQ(Pins(), "3:1.0 1.0 2.0");
    Packet("CIVBAGS~");
    EXPECT_EQ(Pins(), "");
}

TEST_F(CivilWorld, TheJobCarStandsSixMetresAheadAcrossTheWayAndReplacesTheLastOne) {
    Packet("CIVCAR|Vehicle.StandInCar");
    Engine::StepWorld(0);
    std::vector<Engine::Handle<Engine::Entity>> cars = JobCars();
    ASSERT_EQ(cars.size(), 1u);
    Engine::Vector4 at = cars[0]->WorldPosition();
    EXPECT_NEAR(at.X, 0, 1e-3);
    EXPECT_NEAR(at.Y, 6, 1e-3) << "ahead, the player faces north";
    EXPECT_NEAR(at.Z, 0.5, 1e-3);
    Engine::Quaternion turn = cars[0]->WorldOrientation();
    // A quarter turn about the vertical has k and r both of size 0.7071, the root of one half. The
    // signs are dropped because a quaternion and its negative are the same turn.
    EXPECT_NEAR(std::fabs(turn.k), std::sqrt(0.5), 1e-3) << "turned 90 degrees about the vertical";
    EXPECT_NEAR(std::fabs(turn.r), std::sqrt(0.5), 1e-3);
    EXPECT_EQ(MessageText(), "Служебное такси Delamain рядом");
    EXPECT_FLOAT_EQ(Message()->duration, 4.0f);

    // The player moves away first, so the X of 100 tells the new car from the old one.
    MovePlayer(100, 0);
    Packet("CIVCAR|Vehicle.StandInCar");
    Engine::StepWorld(0);
    cars = JobCars();
    ASSERT_EQ(cars.size(), 1u) << "the last one went";
    EXPECT_NEAR(cars[0]->WorldPosition().X, 100, 1e-3);

    Packet("CIVCARDEL");
    EXPECT_TRUE(JobCars().empty());
}

TEST_F(CivilWorld, AnUnknownRecordSpawnsNothingAndKeepsTheCar) {
    Packet("CIVCAR|Vehicle.StandInCar");
    MarkMessages();
    // A record that does not exist, one that is no vehicle and an empty one. They must be refused
    // before the old car is removed, or the count below would be 0.
    for (const char* text : {"CIVCAR|Vehicle.no_such_car", "CIVCAR|Character.CitizenRichMaleCasual", "CIVCAR|"}) Packet(text);
    EXPECT_EQ(JobCars().size(), 1u);
    EXPECT_EQ(MessageText(), "-");
}

TEST_F(CivilWorld, TheCarLookedAtWithinTwelveMetresIsRepaired) {
    Engine::VehicleObject* car = Damaged({0, 10, 0.5f, 1});
    Engine::StepWorld(0);
    Packet("CIVREPAIR");
    // Gives the repair event time to reach the car, as the tires are mended by it.
    Wait(0.1);
    EXPECT_TRUE(Whole(*car)) << "dents, glass and the repair event's tires";
    EXPECT_EQ(car->repairs, 1u);
    EXPECT_EQ(MessageText(), "Машина отремонтирована");
    EXPECT_FLOAT_EQ(Message()->duration, 3.0f);
}

TEST_F(CivilWorld, TheCarThePlayerSitsInGoesBeforeTheOneLookedAt) {
    // This car stands 10 m straight ahead, where the test before shows that it would be repaired.
    // Only the seat can make the other one win.
    Engine::VehicleObject* seen = Damaged({0, 10, 0.5f, 1});
    Engine::VehicleObject* seat = Damaged({2, 0, 0.5f, 1});
    Engine::StepWorld(0);
    Engine::MountInVehicle(Engine::LocalPlayer()->entityId, seat->entityId);
    Packet("CIVREPAIR");
    Wait(0.1);
    Engine::ClearMounts();
    EXPECT_TRUE(Whole(*seat));
    EXPECT_FALSE(Whole(*seen));
}

TEST_F(CivilWorld, NoCarWithinTwelveMetresIsNoRepair) {
    // Each car fails one condition alone: the first is on the line of sight but 13 m off, the
    // second only about 8.2 m off but away from that line.
    Engine::VehicleObject* far = Damaged({0, 13, 0.5f, 1});
    Engine::VehicleObject* aside = Damaged({8, 2, 0.5f, 1});
    Engine::StepWorld(0);
    MarkMessages();
    Packet("CIVREPAIR");
    Wait(0.1);
    EXPECT_FALSE(Whole(*far)) << "looked at, but too far";
    EXPECT_FALSE(Whole(*aside)) << "near, but not looked at";
    EXPECT_EQ(far->repairs + aside->repairs, 0u);
    EXPECT_EQ(MessageText(), "-");
}

}  // namespace
}  // namespace Factions
