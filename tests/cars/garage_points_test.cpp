// The garage points: their pins, the E hint on foot and at the wheel, and E asking the server.
#include "tests/cars/parking_fixture.h"

namespace Cars {
namespace {

// A city car park at (0, 20), the player's garage at (50, 0) and another player's at (-50, 0).
const char* kPoints = "VEH|GARAGES~lot1|Стоянка|0|20|0|40|1~g7|Дом на Джиг-Джиг|50|0|0|2|1~g9|Чужой|-50|0|0|2|0~cut|x|1|2|3|4";

class GaragePoints : public ParkingSuite {};

// A pin is written as x, y, z and a further number, with z one above the point: 0 gives 1.0 and 5
// gives 6.0. The car park gets no pin although its last field is 1 like that of g7, and g9 with 0
// gets none either.
TEST_F(GaragePoints, OnlyOwnGaragesGetAVehiclePinAMetreUpAndNewPointsReplaceTheOld) {
    Packet(kPoints);
    const int32_t vehicleVariant = 45;
    EXPECT_EQ(Method<Engine::String>(Garage(), "TestParkingPins", vehicleVariant).c_str(), std::string("50.0 0.0 1.0 0"));
    Packet("VEH|GARAGES~g8|Новый дом|10|10|5|1|1");
    EXPECT_EQ(Method<Engine::String>(Garage(), "TestParkingPins", vehicleVariant).c_str(), std::string("10.0 10.0 6.0 0")) << "the old pin goes";
    // A packet without records is a valid empty list and takes the last pin away.
    Packet("VEH|GARAGES");
    EXPECT_EQ(Method<Engine::String>(Garage(), "TestParkingPins", vehicleVariant).c_str(), std::string(""));
}

TEST_F(GaragePoints, OnFootTheHintShowsWithinTwelveMetresOfACarParkAndSixOfAGarage) {
    Packet(kPoints);
    struct Case {
        Engine::Vector4 at;
        std::string hint;
    };
    // The car park is at y = 20, so 31.5 is 11.5 m away and 32.5 is 12.5 m. The garage is at x =
    // 50, so 55.5 and 56.5 lie on both sides of its 6 m. The cut record would have put a point
    // close to (1, 1), had it been accepted.
    const Case cases[] = {
        {{0, 31.5f, 0, 1}, "Городская стоянка|Машины без гаража"},
        {{0, 32.5f, 0, 1}, ""},
        {{55.5f, 0, 0, 1}, "Гараж|Дом на Джиг-Джиг"},
        {{56.5f, 0, 0, 1}, ""},
        {{-50, 0, 0, 1}, ""},  // another player's garage
        {{1, 1, 0, 1}, ""},    // the record of too few fields
    };
    for (const Case& c : cases) {
        PlayerAt(c.at);
        Wait(0.35);
        EXPECT_EQ(GarageHint(), c.hint) << c.at.X << " " << c.at.Y;
    }
}

TEST_F(GaragePoints, AtTheWheelOfAKeyCarTheHintReachesTwoMetresFartherAndPutsItBack) {
    Packet(kPoints);
    struct Case {
        int flags;
        std::string kind;
        float x;
        bool driving;
        std::string hint;
    };
    // The garage's 6 m become 8 at the wheel: 57.5 is 7.5 m away and 58.5 is 8.5 m. The last three
    // cases are 5 m away, within either reach, so the key, the kind and the seat decide, and the
    // hint for walkers does not step in.
    const Case cases[] = {
        {2, "owned", 57.5f, true, "Поставить машину в гараж|Дом на Джиг-Джиг"},
        {2, "owned", 58.5f, true, ""},
        {0, "owned", 55.0f, true, ""},   // no key
        {2, "civil", 55.0f, true, ""},   // not a server-owned car
        {2, "owned", 55.0f, false, ""},  // a passenger
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string netId = "n" + std::to_string(++n);
        Car(netId, {c.x, 0, 0, 1}, c.flags, c.kind);
        PlayerAt({c.x, 0, 0, 1});
        SeatIn(netId, c.driving);
        Wait(0.35);
        EXPECT_EQ(GarageHint(), c.hint) << netId;
    }
    // 13.5 m from the car park is beyond the 12 m on foot and within 14 m at the wheel.
    Car("lotcar", {0, 33.5f, 0, 1}, 2);
    SeatIn("lotcar", true);
    Wait(0.35);
    EXPECT_EQ(GarageHint(), "Оставить машину на стоянке|Машины без гаража");
    // At the wheel E sends the put command; on foot at the same point it asks for the list.
    PressE();
    EXPECT_EQ(Commands(), Lines{"/garage_put lot1"});
}

TEST_F(GaragePoints, EAsksForTheListOnceWithinSevenTenthsOfASecond) {
    Packet(kPoints);
    PlayerAt({0, 25, 0, 1});
    Wait(0.35);
    PressE();
    PressE();
    EXPECT_EQ(Commands(), Lines{"/garage_open lot1"});
    // 0.8 s is past the pause, so the same key at the same place asks again.
    Wait(0.8);
    PressE();
    EXPECT_EQ(Commands(), (Lines{"/garage_open lot1", "/garage_open lot1"}));
}

TEST_F(GaragePoints, EDoesNothingWhileThePageHoldsTheFocusOrAwayFromAPoint) {
    Packet(kPoints);
    PlayerAt({0, 25, 0, 1});
    Wait(0.35);
    PageFocused(true);
    PressE();
    // The focus is given back before the second press, so that press fails only because the player
    // is 40 m from the car park.
    PageFocused(false);
    PlayerAt({0, 60, 0, 1});
    Wait(0.35);
    PressE();
    EXPECT_EQ(Commands(), Lines{});
}

}  // namespace
}  // namespace Cars
