// Fuel stations: the E hint by the own car, the station's window on the page, the server's notes
// and what the page may buy.
#include <nlohmann/json.hpp>

#include "tests/cars/parking_fixture.h"

namespace Cars {
namespace {

// "s1" at (0, 30) reaching 10 m; "s2" far away with a radius held to 60 m; "s3" with the
// default radius 15 m; "s4" with 1 m held to 3 m.
const char* kStations = "VEH|STATIONS|15~s1|Заправка на Кабуки|0|30|0|10~s2|Пустошь|1000|0|0|200~s3|Центр|-1000|0|0~s4|Тесная|0|-1000|0|1~cut|x|1|2";
// The head names the car n1, the station, the car's record, a plate of "-", 34.56 percent, a tank
// of 50 and the kind it needs. Each later record is one kind: id, name, price, note. "-" stands
// for an empty plate or note, and the two-field record "short" must not become a kind.
const char* kMenu =
    "VEH|FUELMENU|n1|Заправка на Кабуки|Vehicle.v_sport2_quadra_type66_player|-|34.56|50|petrol"
    "~petrol|Бензин|2|-~diesel|Дизель|1.5|Для грузовиков~short|x";

class FuelStation : public ParkingSuite {
protected:
    // Gives null JSON when the event was not emitted, so a comparison on it fails instead of
    // reading the back of an empty list.
    nlohmann::json LastEmitted(const std::string& event) {
        Lines data = Emitted(event);
        return data.empty() ? nlohmann::json() : nlohmann::json::parse(data.back());
    }
    // Calls the script's page handler directly, so a test can send payloads the real page would
    // not build.
    void Web(const std::string& event, const std::string& payload) { Call(Fuel(), "OnWeb", Engine::String(event), Engine::String(payload)); }
    // The page has to be ready before the packet arrives: without it the same packet gives only a
    // text on screen. A failed assertion here leaves this helper, not the test that called it.
    void OpenMenu() {
        PageReady(true);
        Packet(kMenu);
        ASSERT_TRUE(Method<bool>(Fuel(), "IsOpen"));
    }
};

// The player stands 5 m from the station at (0, 30), inside its 10 m. The car's distance is
// measured from the station too, and its limit is the radius plus six, 16 m.
TEST_F(FuelStation, OnFootTheHintNeedsAKeyCarWithinTheRadiusAndSixMetres) {
    Packet(kStations);
    PlayerAt({0, 25, 0, 1});
    Wait(0.35);
    EXPECT_EQ(FuelHint(), "") << "standing at the pump without the own car";
    Car("far", {0, 46.5f, 0, 1}, 2);
    Car("foreign", {0, 35, 0, 1}, 0);
    Wait(0.35);
    EXPECT_EQ(FuelHint(), "") << "the key car is 16.5 m away, the other car is not keyed";
    // 45.5 - 30 = 15.5 m is within the 16 m, although the car is 20.5 m from the player.
    Car("near", {0, 45.5f, 0, 1}, 2);
    Wait(0.35);
    EXPECT_EQ(FuelHint(), "Заправить машину|Заправка на Кабуки");
    // 30 - 19.5 = 10.5 m: the six extra metres are granted to the car and not to the player.
    PlayerAt({0, 19.5f, 0, 1});
    Wait(0.35);
    EXPECT_EQ(FuelHint(), "") << "the player outside the station";
}

TEST_F(FuelStation, RadiiDefaultToTheHeadsAndAreHeldBetweenThreeAndSixtyMetres) {
    Packet(kStations);
    struct Case {
        Engine::Vector4 at;
        std::string hint;
    };
    // Each pair lies one metre apart around a limit. "s2" asks for 200 m and gets 60, so 59 m
    // shows the hint and 61 m does not. "s3" sends no radius and takes the 15 m of the packet's
    // head. "s4" asks for 1 m and gets 3, so 2.5 m is in and 3.5 m is out.
    const Case cases[] = {
        {{1059, 0, 0, 1}, "Заправить машину|Пустошь"}, {{1061, 0, 0, 1}, ""},
        {{-1014.5f, 0, 0, 1}, "Заправить машину|Центр"}, {{-1015.5f, 0, 0, 1}, ""},
        {{0, -997.5f, 0, 1}, "Заправить машину|Тесная"}, {{0, -996.5f, 0, 1}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string netId = "k" + std::to_string(++n);
        // The keyed car stands where the player does. At 61 m from "s2" it is still within the
        // car's limit of 66 m, so the empty hint comes from the player's distance alone.
        Engine::Handle<Engine::Entity> car = Car(netId, c.at, 2);
        PlayerAt(c.at);
        Wait(0.35);
        EXPECT_EQ(FuelHint(), c.hint) << c.at.X << " " << c.at.Y;
        // The car goes before the next case, so one keyed car at a time stands in the world.
        Engine::RemoveWorldEntity(car->entityId);
        Engine::StepWorld(0.016f);
    }
}

// The car is 5 m from the station. At the wheel its place alone is not enough: the hint waits
// until the server has told a fuel level for n1.
TEST_F(FuelStation, AtTheWheelTheStationHoldingTheCarIsTheTargetAndEAsksOnce) {
    Packet(kStations);
    Car("n1", {0, 35, 0, 1}, 2);
    SeatIn("n1", true);
    Wait(0.35);
    EXPECT_EQ(FuelHint(), "") << "no fuel level told";
    Packet("VEH|FUEL|n1|30|50|2");
    Wait(0.35);
    EXPECT_EQ(FuelHint(), "Заправить машину|Заправка на Кабуки");
    // Two presses with no time between them give one command.
    PressE();
    PressE();
    EXPECT_EQ(Commands(), Lines{"/fuel"});
}

// PageReady is not called here, so the menu packet falls back to a text that names the chat
// command, and the window counts as closed.
TEST_F(FuelStation, WithoutThePageTheWindowIsATextForSixSeconds) {
    Packet(kMenu);
    EXPECT_EQ(MessageText(), "Заправка: команда /refuel литры или /refuel full, в конце cash или bank");
    EXPECT_FLOAT_EQ(Message()->duration, 6.0f);
    EXPECT_FALSE(Method<bool>(Fuel(), "IsOpen"));
    EXPECT_EQ(Emitted("fuel:open"), Lines{});
}

TEST_F(FuelStation, TheWindowOpensWithTheCarTheTankAndTheKindsAndHidesTheHint) {
    Packet(kStations);
    Car("n1", {0, 35, 0, 1}, 2);
    PlayerAt({0, 28, 0, 1});
    Wait(0.35);
    // Proves the hint was on screen, so that its absence after the window opens is a change and
    // not the starting state.
    ASSERT_NE(FuelHint(), "");
    // The catalogue line comes before the menu, which names the car only by its record; the
    // window's "car" is the name found under that record.
    Packet("VEH|CAT~Vehicle.v_sport2_quadra_type66_player|Quadra Type-66|95000|sport");
    OpenMenu();
    nlohmann::json open = LastEmitted("fuel:open");
    EXPECT_EQ(open["station"], "Заправка на Кабуки");
    EXPECT_EQ(open["car"], "Quadra Type-66");
    EXPECT_EQ(open["plate"], "");
    // 34.56 is sent to the page rounded to one decimal.
    EXPECT_DOUBLE_EQ(open["percent"].get<double>(), 34.6);
    EXPECT_EQ(open["tank"], 50);
    EXPECT_EQ(open["need"], "petrol");
    // Two kinds remain of three records, since "short" has too few fields. JSON numbers compare by
    // value, so a price of 2 and one of 2.0 are equal.
    EXPECT_EQ(open["kinds"], (nlohmann::json::parse(R"([{"id":"petrol","name":"Бензин","price":2.0,"note":""},
                                                       {"id":"diesel","name":"Дизель","price":1.5,"note":"Для грузовиков"}])")));
    EXPECT_FALSE(open.contains("cash")) << "the money is not known";
    EXPECT_EQ(LastFocus(), std::optional<bool>(true));
    EXPECT_EQ(FuelHint(), "");
    Wait(0.35);
    EXPECT_EQ(FuelHint(), "") << "no hint while the window is open";
    PressE();
    EXPECT_EQ(Commands(), Lines{});
    // A close coming from the page must also give back the focus, and the hint returns because the
    // car and the player have not moved.
    Web("fuel:close", "");
    EXPECT_FALSE(Method<bool>(Fuel(), "IsOpen"));
    EXPECT_EQ(LastFocus(), std::optional<bool>(false));
    Wait(0.35);
    EXPECT_EQ(FuelHint(), "Заправить машину|Заправка на Кабуки");
}

// Here the game ends the window, so the page has to be told with fuel:close as well as losing the
// focus.
TEST_F(FuelStation, TheWindowClosesWhenTheCharacterStopsPlaying) {
    OpenMenu();
    StopPlaying();
    Wait(0.35);
    EXPECT_EQ(Emitted("fuel:close"), Lines{"{}"});
    EXPECT_FALSE(Method<bool>(Fuel(), "IsOpen"));
    EXPECT_EQ(LastFocus(), std::optional<bool>(false));
}

// Everything after "VEH|NOTE|" is the text, so a further "|" stays in it. With the window open the
// note goes to the page as JSON, its markup unchanged.
TEST_F(FuelStation, NotesGoToTheOpenWindowElseOnScreenForFourSeconds) {
    Packet("VEH|NOTE|Недостаточно средств|на счёте");
    EXPECT_EQ(MessageText(), "Недостаточно средств|на счёте");
    EXPECT_FLOAT_EQ(Message()->duration, 4.0f);
    OpenMenu();
    Packet("VEH|NOTE|Колонка <b>занята</b>");
    EXPECT_EQ(LastEmitted("fuel:msg"), (nlohmann::json{{"text", "Колонка <b>занята</b>"}}));
    Packet("VEH|NOTE|");
    EXPECT_EQ(Emitted("fuel:msg").size(), 1u) << "an empty note shows nothing";
}

// Without a window the result is not sent to the page. With one, the page gets the packet's own
// percent, litres and cost, and the level kept for n1 follows, from 34.5 at the start to 100.
TEST_F(FuelStation, DoneGoesToTheOpenWindow) {
    Packet("VEH|FUEL|n1|34.5|50|2");
    Packet("VEH|FUELDONE|n1|80|22.75|46");
    EXPECT_EQ(Emitted("fuel:done"), Lines{}) << "no window";
    OpenMenu();
    Packet("VEH|FUELDONE|n1|100|32.7|66");
    EXPECT_EQ(LastEmitted("fuel:done"), (nlohmann::json::parse(R"({"percent":100.0,"liters":32.7,"cost":66})")));
    EXPECT_FLOAT_EQ(Method<float>(Fuel(), "PercentOf", Engine::String("n1")), 100.0f);
}

TEST_F(FuelStation, TheRefuelCommandTakesOnlyWhatTheWindowOffers) {
    OpenMenu();
    struct Case {
        const char* payload;
        const char* command;  // nullptr: dropped
    };
    // A payload is amount, purse and kind, exactly three fields. The amount is written with one
    // decimal, so 20 becomes 20.0 and 0.04 would become 0.0 and is dropped. Exponents, "nan" and
    // "inf" are no amounts. The kind must equal one the window lists: "short" was left out of the
    // menu, and "petrol bank" would add a word to the command.
    const Case cases[] = {
        {"34.5|bank|petrol", "/refuel 34.5 bank petrol"},
        {"20|cash|diesel", "/refuel 20.0 cash diesel"},
        {"0|bank|petrol", nullptr},
        {"0.04|bank|petrol", nullptr},
        {"-3|bank|petrol", nullptr},
        {"nan|bank|petrol", nullptr},
        {"inf|bank|petrol", nullptr},
        {"1e3|bank|petrol", nullptr},
        {"1.2.3|bank|petrol", nullptr},
        {"10|card|petrol", nullptr},
        {"10|bank|electro", nullptr},
        {"10|bank|short", nullptr},
        {"10|bank", nullptr},
        {"10|bank|petrol|x", nullptr},
        {"10|bank|petrol bank", nullptr},
    };
    // Defaults empties the recorded commands and log between cases but leaves the window open. A
    // purchase does not close it either, since the second row is accepted without a new menu.
    for (const Case& c : cases) {
        Defaults();
        Web("fuel:buy", c.payload);
        EXPECT_EQ(Commands(), c.command ? Lines{c.command} : Lines{}) << c.payload;
        // A dropped payload leaves exactly one log line, an accepted one leaves none.
        EXPECT_EQ(CarsLog().size(), c.command ? 0u : 1u) << c.payload;
    }
    Web("fuel:close", "");
    Defaults();
    Web("fuel:buy", "34.5|bank|petrol");
    EXPECT_EQ(Commands(), Lines{}) << "no window is open";
}

// The text has to be escaped when the JSON is built: a raw quote, backslash or control character
// would break the parse or change the value. The literal "NC\\1" holds a single backslash.
TEST_F(FuelStation, ThePagesMarkupAndControlCharactersStayText) {
    PageReady(true);
    Packet("VEH|FUELMENU|n1|A \"quoted\" <i>st</i>\x01|Vehicle.v_x|NC\\1|10|50|petrol~petrol|Бензин|2|-");
    nlohmann::json open = LastEmitted("fuel:open");
    EXPECT_EQ(open["station"], "A \"quoted\" <i>st</i>\x01");
    EXPECT_EQ(open["plate"], "NC\\1");
}

}  // namespace
}  // namespace Cars
