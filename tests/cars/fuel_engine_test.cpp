// The fuel levels and the engine of an empty car the player drives.
#include "tests/cars/parking_fixture.h"

namespace Cars {
namespace {

// Checks what an empty tank does to the car the player drives, and how fuel levels are stored.
// DriveOff seats the player in a running car, a VEH|FUEL text sets the level by the car's net id,
// and the waits let the fuel system tick before the engine state is read. The engine is cut first
// and the brakes follow after six seconds, so the length of a wait decides which of the two a test
// sees.
class FuelEngine : public ParkingSuite {
protected:
    // The player at the wheel of a running server car rolling at that speed.
    Engine::Handle<Engine::Entity> DriveOff(float speed, const std::string& netId = "n1") {
        Engine::Handle<Engine::Entity> car = Car(netId, {0, 5, 0, 1}, 2);
        Engine::StartVehicleEngine(car->entityId);
        car->linearVelocity = {0, speed, 0, 0};
        SeatIn(netId, true);
        return car;
    }
    float Percent(const std::string& netId) { return Method<float>(Fuel(), "PercentOf", Engine::String(netId)); }
};

TEST_F(FuelEngine, AnEmptyTankCutsTheEngineAtOnceAndHoldsItOff) {
    Engine::Handle<Engine::Entity> car = DriveOff(10);
    Packet("VEH|FUEL|n1|0|50|2");
    Wait(0.35);
    Engine::VehicleEngineState state = Engine::EngineStateOf(car->entityId);
    EXPECT_FALSE(state.engineOn);
    EXPECT_TRUE(state.locked) << "held off the way quests hold an engine";
    EXPECT_EQ(state.brakeEvents, 0u) << "no brakes in the first 6 s";
}

TEST_F(FuelEngine, AfterSixSecondsEmptyTheBrakesHoldACarThatStillRolls) {
    Engine::Handle<Engine::Entity> car = DriveOff(10);
    Packet("VEH|FUEL|n1|0|50|2");
    // Still inside the six seconds. The 1.2 s further down bring the total to 6.9 s, past the
    // limit.
    Wait(5.7);
    EXPECT_EQ(Engine::EngineStateOf(car->entityId).brakeEvents, 0u);
    Wait(1.2);
    uint32_t braked = Engine::EngineStateOf(car->entityId).brakeEvents;
    EXPECT_GE(braked, 1u);
    // A brake order lasts 0.6 s, so it has to be given again for as long as the car rolls.
    EXPECT_FLOAT_EQ(Engine::EngineStateOf(car->entityId).lastBrakeFor, 0.6f);
    Wait(0.6);
    EXPECT_GT(Engine::EngineStateOf(car->entityId).brakeEvents, braked) << "each tick while it rolls";
    // The test sets the speed by hand, just under the 1.5 m/s limit. The short wait lets a tick
    // see it before the count is taken again.
    car->linearVelocity = {0, 1.4f, 0, 0};
    Wait(0.1);
    braked = Engine::EngineStateOf(car->entityId).brakeEvents;
    Wait(1.0);
    EXPECT_EQ(Engine::EngineStateOf(car->entityId).brakeEvents, braked) << "not at 1.5 m/s or below";
}

TEST_F(FuelEngine, TheEngineRunsAgainOnceRefuelled) {
    // The car stands still, so the brakes play no part and the engine's lock is tested alone.
    Engine::Handle<Engine::Entity> car = DriveOff(0);
    Packet("VEH|FUEL|n1|0|50|2");
    Wait(0.35);
    ASSERT_FALSE(Engine::EngineStateOf(car->entityId).engineOn);
    // A level above zero has to undo both effects, starting the engine and releasing the lock.
    Packet("VEH|FUEL|n1|40|50|2");
    Wait(0.35);
    EXPECT_TRUE(Engine::EngineStateOf(car->entityId).engineOn);
    EXPECT_FALSE(Engine::EngineStateOf(car->entityId).locked);
}

TEST_F(FuelEngine, ACarOfNoFuelLevelOrAPassengerIsNeverStopped) {
    struct Case {
        std::string netId;
        std::string percent;  // "" untold
        bool driving;
    };
    // A level of -1 means the car uses no fuel, and a car never told of reads as -1 too. The
    // passenger's car really is empty, so what spares it is that someone else drives.
    for (const Case& c : {Case{"endless", "-1", true}, Case{"untold", "", true}, Case{"passenger", "0", false}}) {
        Engine::Handle<Engine::Entity> car = DriveOff(10, c.netId);
        // DriveOff seats the player as the driver, so the passenger case has to seat them again.
        SeatIn(c.netId, c.driving);
        if (!c.percent.empty()) Packet("VEH|FUEL|" + c.netId + "|" + c.percent + "|50|2");
        // Seven seconds go past the point where the brakes would start, so both the cut and the
        // braking would show.
        Wait(7.0);
        Engine::VehicleEngineState state = Engine::EngineStateOf(car->entityId);
        EXPECT_TRUE(state.engineOn) << c.netId;
        EXPECT_FALSE(state.locked) << c.netId;
        EXPECT_EQ(state.brakeEvents, 0u) << c.netId;
        // Takes the car out and steps the world, so the next case starts without it.
        Engine::RemoveWorldEntity(car->entityId);
        Engine::StepWorld(0.016f);
    }
}

TEST_F(FuelEngine, LevelsAreKeptForSixtyFourCarsAndTheSixtyFifthDropsTheOldest) {
    EXPECT_FLOAT_EQ(Percent("c0"), -1.0f) << "unknown";
    // Car i gets i.5 percent, so a level read back shows which car it belongs to. The 64 cars fill
    // the store exactly.
    for (int i = 0; i < 64; ++i) Packet("VEH|FUEL|c" + std::to_string(i) + "|" + std::to_string(i) + ".5|50|2");
    Packet("VEH|FUEL|c1|12.5|50|2");
    Packet("VEH|FUEL|c2|short");
    EXPECT_EQ(Method<int32_t>(Fuel(), "TestParkingLevels"), 64);
    EXPECT_FLOAT_EQ(Percent("c0"), 0.5f);
    // The 65th car pushes out c0, and the count stays at 64.
    Packet("VEH|FUEL|c64|64|50|2");
    EXPECT_EQ(Method<int32_t>(Fuel(), "TestParkingLevels"), 64);
    EXPECT_FLOAT_EQ(Percent("c0"), -1.0f) << "the oldest is dropped";
    EXPECT_FLOAT_EQ(Percent("c1"), 12.5f) << "told again, it is no longer the oldest";
    EXPECT_FLOAT_EQ(Percent("c2"), 2.5f) << "a short text changes nothing";
    EXPECT_FLOAT_EQ(Percent("c64"), 64.0f);
}

}  // namespace
}  // namespace Cars
