// The cars kept at a point in the page menu: their labels, the purse row, the take-out command,
// and the seat in the car taken out.
#include <nlohmann/json.hpp>

#include "platform/engine/vehicle_seats.h"
#include "tests/cars/parking_fixture.h"

namespace Cars {
namespace {

// The head is the point's id, its title, 3 places taken and 40 in all. A car is its id, record,
// plate, state, fuel percent and fee. Car 10 has an empty fuel field, and "11" has too few fields
// to become a row. That leaves rows 0 to 3 for cars and row 4 for the purse.
const char* kList =
    "VEH|GARAGE|lot1|Городская стоянка|3|40"
    "~7|Vehicle.v_sport2_quadra_type66_player|NC-7|imp|80|1500"
    "~8|Vehicle.v_standard2_makigai_maimai_player|NC-8|car|50|200"
    "~9|Vehicle.v_sport2_quadra_type66_player|NC-9|car|64|0"
    "~10|Vehicle.v_sport2_quadra_type66_player|NC-10|car||0"
    "~11|short";

class GarageList : public ParkingSuite {
protected:
    // Only one of the two records in kList gets a catalogue name, so the tests see both a named
    // car and one labelled from its record.
    void SetUp() override {
        ParkingSuite::SetUp();
        Packet("VEH|CAT~Vehicle.v_sport2_quadra_type66_player|Quadra Type-66|95000|sport");
    }
    // Null JSON when the event was not emitted, as a missing menu should fail a comparison and not
    // the helper.
    nlohmann::json LastEmitted(const std::string& event) {
        Lines data = Emitted(event);
        return data.empty() ? nlohmann::json() : nlohmann::json::parse(data.back());
    }
    // The row is passed as text, the way the handler takes it, so tests can also send text that is
    // no number.
    void Pick(const std::string& index) { Call(Garage(), "OnWeb", Engine::String("garage:pick"), Engine::String(index)); }
};

TEST_F(GarageList, WithoutThePageTheListIsOnlyAText) {
    Packet(kList);
    EXPECT_EQ(MessageText(), "Список гаража открывается на странице интерфейса, сейчас она недоступна");
    EXPECT_FLOAT_EQ(Message()->duration, 4.0f);
    EXPECT_EQ(Emitted("menu:open"), Lines{});
    EXPECT_FALSE(Method<bool>(Garage(), "IsOpen"));
}

// One detail follows the plate. State "imp" shows the fee as a fine; another state with a fee
// shows it as parking, which is why NC-8 shows 200 and not its 50 percent of fuel. With a zero fee
// the fuel is shown, and with an empty fuel field nothing. A record without a catalogue name loses
// "Vehicle.v_" and "_player".
TEST_F(GarageList, TheMenuNamesEachCarWithItsFineFeeOrFuelAndStartsOnTheBank) {
    PageReady(true);
    Packet(kList);
    nlohmann::json menu = LastEmitted("menu:open");
    EXPECT_EQ(menu["owner"], "garage");
    EXPECT_EQ(menu["title"], "Городская стоянка");
    EXPECT_EQ(menu["tech"], "");
    EXPECT_EQ(menu["lines"], (nlohmann::json{"Занято мест: 3 из 40", "Выберите машину: она появится у выезда, вы сразу за рулём"}));
    EXPECT_EQ(menu["items"], (nlohmann::json{
                                 "Quadra Type-66 · NC-7, штраф €$ 1 500",
                                 "standard2_makigai_maimai · NC-8, стоянка €$ 200",
                                 "Quadra Type-66 · NC-9, топливо 64%",
                                 "Quadra Type-66 · NC-10",
                                 "Оплата: банк",
                             }));
    EXPECT_EQ(LastFocus(), std::optional<bool>(true));
    EXPECT_TRUE(Method<bool>(Garage(), "IsOpen"));
}

// With no car to take out there is nothing to pay for, so the items are an empty array and not a
// lone purse row.
TEST_F(GarageList, AnEmptyFreeListHasNoPurseRow) {
    PageReady(true);
    Packet("VEH|GARAGE|g7|Гараж|0|0");
    nlohmann::json menu = LastEmitted("menu:open");
    EXPECT_EQ(menu["lines"], (nlohmann::json{"Здесь нет ваших машин"})) << "no places line without slots";
    EXPECT_EQ(menu["items"], nlohmann::json::array());
    // The count stays at one from the packet before, so the short head did not open a second menu.
    Packet("VEH|GARAGE|g7|short");
    EXPECT_EQ(Emitted("menu:open").size(), 1u) << "a head of too few fields opens nothing";
}

TEST_F(GarageList, ThePurseRowTogglesWithoutClosingAndACarRowTakesItOut) {
    PageReady(true);
    Packet(kList);
    // Row 4 is the purse, after the four cars. Picking it sends the rows again with the other
    // purse and neither closes the menu nor sends a command.
    Pick("4");
    EXPECT_EQ(LastEmitted("menu:items"), (nlohmann::json{{"owner", "garage"},
                                                         {"items",
                                                          {"Quadra Type-66 · NC-7, штраф €$ 1 500", "standard2_makigai_maimai · NC-8, стоянка €$ 200",
                                                           "Quadra Type-66 · NC-9, топливо 64%", "Quadra Type-66 · NC-10", "Оплата: наличные"}}}));
    Pick("4");
    EXPECT_EQ(LastEmitted("menu:items")["items"].back(), "Оплата: банк");
    EXPECT_EQ(Emitted("menu:close"), Lines{});
    EXPECT_EQ(Commands(), Lines{});
    // Row 0 is car 7. The command takes the point's id, the car's id and the purse as it stands
    // after two toggles, which is the bank again.
    Pick("0");
    EXPECT_EQ(Commands(), Lines{"/garage_take lot1 7 bank"});
    EXPECT_EQ(LastEmitted("menu:close"), (nlohmann::json{{"owner", "garage"}}));
    EXPECT_EQ(LastFocus(), std::optional<bool>(false));
    EXPECT_FALSE(Method<bool>(Garage(), "IsOpen"));
}

// The game closes the list here, so the page is sent menu:close with the owner that opened it.
TEST_F(GarageList, TheListClosesWhenTheCharacterStopsPlaying) {
    PageReady(true);
    Packet(kList);
    StopPlaying();
    Wait(0.35);
    EXPECT_EQ(LastEmitted("menu:close"), (nlohmann::json{{"owner", "garage"}}));
    EXPECT_FALSE(Method<bool>(Garage(), "IsOpen"));
}

TEST_F(GarageList, PicksOutsideTheListAreDroppedWithALogLine) {
    PageReady(true);
    Packet("VEH|GARAGE|lot1|Стоянка|1|40~7|Vehicle.v_x|NC-7|car|50|0");
    // With one free car only "0" is a row. "0x0", "1e0" and "0 " are refused though a lenient
    // number parser would accept them, and each of the seven picks leaves one log line.
    for (const char* pick : {"1", "-1", "", "0x0", "1e0", "0 ", "99999999"}) Pick(pick);
    EXPECT_EQ(Commands(), Lines{}) << "a free list has no purse row either";
    EXPECT_EQ(CarsLog().size(), 7u);
    // When the page reports its own close, the list is dropped without sending menu:close back.
    Call(Garage(), "OnWeb", Engine::String("garage:close"), Engine::String(""));
    EXPECT_EQ(Emitted("menu:close"), Lines{}) << "the page closed itself";
    EXPECT_FALSE(Method<bool>(Garage(), "IsOpen"));
    Pick("0");
    EXPECT_EQ(Commands(), Lines{}) << "no list is open";
}

// The ids become words of a chat command, so one holding a space or ";" would add words to it. The
// first packet has such a point id, the second such a car id, and neither leads to a command.
TEST_F(GarageList, AListNamingAPointOrCarOutsideTheRulesSendsNothing) {
    PageReady(true);
    Packet("VEH|GARAGE|lot1 7 cash;|Стоянка|1|40~7|Vehicle.v_x|NC-7|car|50|0");
    Pick("0");
    Packet("VEH|GARAGE|lot1|Стоянка|1|40~7 cash|Vehicle.v_x|NC-7|car|50|0");
    Pick("0");
    EXPECT_EQ(Commands(), Lines{});
}

// The packet names n1 a second before the car exists, so the wish to drive it has to be kept until
// the car appears.
TEST_F(GarageList, TheCarTakenOutIsEnteredAsSoonAsItStandsInTheWorld) {
    Packet("VEH|DRIVE|n1");
    Wait(1.0);
    Engine::Handle<Engine::Entity> car = Car("n1", {3, 0, 0, 1}, 2);
    // Up to 40 turns of 0.05 s, 2 s in all, ending as soon as the player has a seat.
    for (int i = 0; i < 40 && !Engine::SeatOf(*Engine::LocalPlayer().Get()); ++i) {
        Wait(0.05);
        Engine::StepWorld(0.05f);
    }
    std::optional<Engine::SeatTaken> seat = Engine::SeatOf(*Engine::LocalPlayer().Get());
    ASSERT_TRUE(seat.has_value());
    EXPECT_EQ(seat->vehicle, car->entityId);
    EXPECT_EQ(seat->seat, "seat_front_left");
}

TEST_F(GarageList, ACarThatDoesNotComeWithinEightSecondsIsForgotten) {
    Packet("VEH|DRIVE|n1");
    // 8.4 s is just past the limit of eight. The car then appears at the same place as in the test
    // before and gets the same 2 s, so the empty seat is due to the late arrival.
    Wait(8.4);
    Car("n1", {3, 0, 0, 1}, 2);
    for (int i = 0; i < 40; ++i) {
        Wait(0.05);
        Engine::StepWorld(0.05f);
    }
    EXPECT_FALSE(Engine::SeatOf(*Engine::LocalPlayer().Get()).has_value());
}

}  // namespace
}  // namespace Cars
