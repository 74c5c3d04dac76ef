// The server's lines about cars as the cars' system keeps them: each kind changes only its own
// part of the car, malformed lines change nothing, and a dent grid is kept only when it is one.
#include <string>
#include <vector>

#include "tests/sharedworld/world_vehicles_fixture.h"

namespace SharedWorld {
namespace {

// Sixty lowercase hex digits, the shape of a grid that is kept. The cases below miss it by one
// digit either way (59 and 61) or by one letter outside the hex range, and the upper case spelling
// is stored as this lower case one.
const std::string kGrid = std::string(30, 'a') + std::string(30, '7');

class WorldVehicleLines : public WorldVehicles {};

TEST_F(WorldVehicleLines, EachLineChangesItsPartOfTheCar) {
    struct Case {
        std::vector<std::string> lines;
        std::string id;
        std::string state;  // "flags kind hp grid glass tires parts"
    };
    // Each case uses an id of its own, as the system keeps what earlier lines told it. An empty
    // field leaves two spaces in a row, so "0  100.0  0 0 " is a car with flags 0, no kind, full
    // health, no grid and no damage. Glass and tires gather as bits: 5 then 6 gives 7, and 1, 1, 8
    // gives 9. A repeated part counts once whatever its case, and "none" means that no record was
    // made.
    const std::vector<Case> cases = {
        {{"WV|10|7|AB-1|3|owned|ff0000|5"}, "10", "3 owned 100.0  0 0 "},
        {{"WV|11|7|AB-1|3"}, "11", "none"},
        {{"WV|12|7|AB-1|2|traffic", "WV|12|7|AB-1|6|traffic"}, "12", "6 traffic 100.0  0 0 "},
        {{"WVHP|13|64.5"}, "13", "0  64.5  0 0 "},
        {{"WVHP|14|64.5", "WVHP|14|much"}, "14", "0  100.0  0 0 "},
        {{"WVHP|15"}, "15", "none"},
        {{"WVGRID|16|" + std::string(30, 'A') + std::string(30, '7')}, "16", "0  100.0 " + kGrid + " 0 0 "},
        {{"WVGRID|17|" + kGrid, "WVGRID|17|" + std::string(59, '1')}, "17", "0  100.0 " + kGrid + " 0 0 "},
        {{"WVGRID|18|" + kGrid, "WVGRID|18|" + std::string(61, '1')}, "18", "0  100.0 " + kGrid + " 0 0 "},
        {{"WVGRID|19|" + kGrid, "WVGRID|19|" + std::string(59, '1') + "g"}, "19", "0  100.0 " + kGrid + " 0 0 "},
        {{"WVGLASS|20|5", "WVGLASS|20|6"}, "20", "0  100.0  7 0 "},
        {{"WVTIRE|21|1", "WVTIRE|21|1", "WVTIRE|21|8"}, "21", "0  100.0  0 9 "},
        {{"WVPART|22|door_front_left", "WVPART|22|HOOD", "WVPART|22|hood"}, "22", "0  100.0  0 0 DoorFrontLeft,Hood"},
        {{"WVPART|23|wing"}, "23", "0  100.0  0 0 "},
        {{"WVSEAT|24|seat_front_right", "WVTAKE|24", "WVEJECT|24|bye"}, "24", "none"},
        {{"WD|25|c|1|2|3"}, "25", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        for (const std::string& line : c.lines) Line(line);
        EXPECT_EQ(State(c.id), c.state);
    }
    EXPECT_TRUE(HasLog("[wv] part wing of 23 is not a part name of the game, skipped"));
    EXPECT_TRUE(HasLog("[wv] seat seat_front_right in 24 given by the server, the car is not known here"));
    // Malformed lines must also pass without a script error, not merely leave the state alone.
    EXPECT_EQ(Errors(), "");
}

TEST_F(WorldVehicleLines, AnEjectStopsDrivingOnlyTheCarThePlayerSitsIn) {
    Engine::Handle<Engine::Entity> car = SpawnCar("30");
    CarLine("30", 2, "owned");
    CarLine("31", 2, "owned");
    Seat(car, "seat_front_left");
    // Sitting down at the wheel with the key already calls DriveRemote, so that call is dropped
    // before the ejects are counted.
    Recording().Clear();
    Line("WVEJECT|31|Вас высадили");
    EXPECT_TRUE(CallsOf("NetworkGameSystem.DriveRemote").empty());
    EXPECT_TRUE(Timers().empty());
    Line("WVEJECT|30|Вас высадили");
    EXPECT_EQ(CallsBeginning("NetworkGameSystem.DriveRemote").size(), 1u);
    EXPECT_NE(CallsBeginning("NetworkGameSystem.DriveRemote").front().find("false"), std::string::npos);
    EXPECT_EQ(Timers(), (std::vector<float>{0.05f}));
}

TEST_F(WorldVehicleLines, ATakenTrafficCarSeatsItsDriverSoonAndAGivenSeatAtOnce) {
    Engine::Handle<Engine::Entity> car = SpawnCar("32");
    Line("WVTAKE|32");
    // The take leaves just a 0.7 second timer behind, and the player is still on foot. The seat
    // line that follows does not wait for that timer and has him seated a frame later.
    EXPECT_EQ(Timers(), (std::vector<float>{0.7f}));
    EXPECT_EQ(SeatedIn().Get(), nullptr);
    Line("WVSEAT|32|seat_back_right");
    Frames(1, 0.016);
    EXPECT_EQ(SeatedIn().Get(), car.Get());
    // The car is loaded, but no WV line ever described 32, and that is what "not known" means in
    // the log. The seat is given all the same.
    EXPECT_TRUE(HasLog("[wv] seat seat_back_right in 32 given by the server, the car is not known here"));
}

TEST_F(WorldVehicleLines, TheNearestKeyedCarIsAnOwnedLoadedOneWithAKey) {
    struct Car {
        const char* id;
        Engine::Vector4 at;
        int flags;
        const char* kind;
    };
    // Distances from the origin are 1 to 4. The first car has no key and the second is traffic, so
    // the third wins at radius 10 although flag 4 is set, and at radius 2.5 none is left.
    const std::vector<Car> cars = {
        {"130", {0, 1, 0, 1}, 0, "owned"},
        {"131", {0, 2, 0, 1}, 2, "traffic"},
        {"132", {0, 3, 0, 1}, 6, "owned"},
        {"133", {0, 4, 0, 1}, 2, "owned"},
    };
    std::vector<Engine::Handle<Engine::Entity>> copies;
    for (const Car& car : cars) {
        copies.push_back(SpawnCar(car.id, car.at));
        CarLine(car.id, car.flags, car.kind);
    }
    // Known with a key but never spawned, so it has no position to be found at.
    CarLine("134", 2, "owned");
    auto nearest = [&](float radius) {
        return CallMethod<Engine::Handle<Engine::IScriptable>>(Cars(), "NearestKeyed", Engine::Vector4{0, 0, 0, 1}, radius).Get();
    };
    EXPECT_EQ(nearest(10), copies[2].Get());
    EXPECT_EQ(nearest(2.5f), nullptr);
    // Flag 4 is what makes a car count as not parked; the kind and the key do not matter. A null
    // handle is answered with false.
    const std::vector<bool> parked = {true, true, false, true};
    for (size_t i = 0; i < cars.size(); ++i) {
        EXPECT_EQ(CallMethod<bool>(Cars(), "IsParked", Engine::Handle<Engine::IScriptable>(copies[i].Get())), parked[i]) << cars[i].id;
    }
    EXPECT_FALSE(CallMethod<bool>(Cars(), "IsParked", Engine::Handle<Engine::IScriptable>()));
}

}  // namespace
}  // namespace SharedWorld
