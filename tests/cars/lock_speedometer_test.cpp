// The speedometer record of the HUD page's state: what the car's blackboard, its seats, its
// health and the owned-car list make of it, and the slow part rebuilt every fifth call.
#include <nlohmann/json.hpp>

#include "platform/engine/blackboards.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/stat_pools.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/vehicle_records.h"
#include "platform/engine/world.h"
#include "tests/cars/lock_fixture.h"

namespace Cars {
namespace {

// The HUD object keeps state between calls: the slow part, the count of calls until its rebuild,
// and the last place and speed for a passenger. Number and times of the calls in a test therefore
// matter, and a call added in the middle can shift the expected values.
class Speedometer : public LockSuite {
protected:
    static constexpr const char* kTuned = "Vehicle.v_test_lock_tuned";

    // The tuned record is the one with a maximum RPM; the plain car of the other tests has none
    // and so shows no engine values.
    static void SetUpTestSuite() {
        LockSuite::SetUpTestSuite();
        Engine::VehicleRecordFacts tuned;
        tuned.displayName = "Hella Tuned";
        tuned.engineMaxRPM = 7000;
        Engine::DescribeVehicleRecord(kTuned, tuned);
    }
    // A new object for each test starts with nothing kept, so the first call builds the slow part.
    void SetUp() override {
        LockSuite::SetUp();
        hud_ = Bundle().CallStatic<Object>("Vantorel.Vehicles.VantorelVehicleHud", "Create", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
        ASSERT_TRUE(hud_);
    }
    // The script object is let go before the base tears the session down.
    void TearDown() override {
        hud_ = {};
        LockSuite::TearDown();
    }

    // The raw text, empty when the player sits in no vehicle. Tests that expect no record use this
    // one, as Json treats empty text as a failure.
    std::string Text(double now) { return Method<Engine::String>(hud_, "Json", static_cast<float>(now)).c_str(); }
    nlohmann::json Json(double now) {
        std::string text = Text(now);
        EXPECT_FALSE(text.empty()) << "in a vehicle";
        return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
    }
    static Engine::Blackboard& Board(const Engine::Handle<Engine::Entity>& car) {
        auto* vehicle = dynamic_cast<Engine::VehicleObject*>(car.Get());
        EXPECT_NE(vehicle, nullptr);
        return *Engine::VehicleBlackboard(*vehicle).Get();
    }
    // A car the player sits in at the origin, in the seat.
    Engine::Handle<Engine::Entity> SeatedCar(const std::string& kind, const char* seat = "seat_front_left", int flags = 2) {
        // The id 801 is fixed because the fuel lines name the car by it.
        Engine::Handle<Engine::Entity> car = Car("801", {0, 0, 0, 1}, flags, kind);
        Seat(car, seat);
        return car;
    }

    Object hud_;
};

TEST_F(Speedometer, OnFootThereIsNoRecordAndSeatedTheBlackboardSpeaks) {
    Engine::Handle<Engine::Entity> car = Car("801", {0, 0, 0, 1}, 2, "civil");
    EXPECT_EQ(Text(1.0), "") << "on foot";
    Seat(car, "seat_front_left");
    // The sign is dropped: 12.5 m/s times 3.6 is 45 km/h.
    Board(car).SetFloat(Engine::CName("SpeedValue"), -12.5f);
    Board(car).SetInt(Engine::CName("HeadLightMode"), 2);
    Engine::SetStatPoolPercent(car->entityId, Engine::StatPool::Health, 63.4f);
    nlohmann::json record = Json(1.1);
    EXPECT_EQ(record["spd"], 45) << "the absolute speed in whole km/h";
    EXPECT_EQ(record["lights"], 2);
    EXPECT_EQ(record["drv"], 1);
    EXPECT_EQ(record["sub"], "Служебная машина");
    EXPECT_EQ(record["hp"], 63);
    EXPECT_FALSE(record.contains("lock")) << "no owned car";
    EXPECT_FALSE(record.contains("fuel")) << "fuel unknown";
    EXPECT_FALSE(record.contains("rpm")) << "no maximum RPM for the record";
    Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
    EXPECT_EQ(Text(1.2), "");
}

// The first call builds name, caption and health, calls 2 to 5 repeat them, and the sixth builds
// them again. The list, the catalogue and the health all change after the first call, so one old
// value among the four calls would show.
TEST_F(Speedometer, TheSlowPartIsRebuiltEveryFifthCall) {
    Engine::Handle<Engine::Entity> car = SeatedCar("owned", "seat_front_left", 2 | 1);
    Engine::SetStatPoolPercent(car->entityId, Engine::StatPool::Health, 80.0f);
    nlohmann::json first = Json(1.0);
    EXPECT_EQ(first["sub"], "Чужая машина") << "not in the player's list";
    EXPECT_EQ(first["lock"], 1);
    EXPECT_EQ(first["hp"], 80);
    Packet("VEH|CAT~Vehicle.v_standard2_archer_hella_player|Archer Hella|30000|std");
    Packet("VEH|LIST~7|Vehicle.v_standard2_archer_hella_player|NC-1|out|1|0");
    Engine::SetStatPoolPercent(car->entityId, Engine::StatPool::Health, 0.0f);
    for (int call = 2; call <= 5; ++call) {
        nlohmann::json record = Json(1.0 + call * 0.1);
        EXPECT_EQ(record["sub"], "Чужая машина") << "call " << call;
        EXPECT_EQ(record["hp"], 80) << "call " << call;
    }
    nlohmann::json sixth = Json(1.6);
    EXPECT_EQ(sixth["name"], "Archer Hella");
    EXPECT_EQ(sixth["sub"], "Ваша машина");
    // At zero the health is left out of the record and not sent as 0.
    EXPECT_FALSE(sixth.contains("hp")) << "an empty health pool";
}

TEST_F(Speedometer, TheCaptionTellsWhoseCarItIs) {
    // The car is in the list as 7, but its next to last field is 0, and the caption speaks of a
    // key. With 1 there, as in the test before, it is the player's own car.
    Packet("VEH|LIST~7|Vehicle.v_standard2_archer_hella_player|NC-1|out|0|0");
    const std::pair<const char*, const char*> cases[] = {
        {"owned", "Машина по ключу"}, {"test", "Тест-драйв"}, {"civil", "Служебная машина"}, {"traffic", ""}};
    for (const auto& [kind, caption] : cases) {
        Engine::Handle<Engine::Entity> car = SeatedCar(kind);
        EXPECT_EQ(Json(1.0)["sub"], caption) << kind;
        Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
        // Getting out also ends the kept slow part: the next car shows its own caption at its
        // first call, with no five calls in between.
        EXPECT_EQ(Text(1.1), "");
        Engine::RemoveWorldEntity(car->entityId);
    }
}

// Only the others are counted, not the player. The second rider shows at the sixth call, because
// the count belongs to the slow part.
TEST_F(Speedometer, PassengersAreCountedInTheCaption) {
    Engine::Handle<Engine::Entity> car = SeatedCar("test");
    Rider(car, "seat_back_left");
    EXPECT_EQ(Json(1.0)["sub"], "Тест-драйв · 1 пассажир");
    Rider(car, "seat_back_right");
    for (int call = 2; call <= 5; ++call) Json(1.0 + call * 0.1);
    EXPECT_EQ(Json(1.6)["sub"], "Тест-драйв · 2 пассажира");
}

TEST_F(Speedometer, ThePassengerWordAgreesWithTheCount) {
    // The last digit chooses the word: 1, then 2 to 4, then the rest. 11 to 14 are the exception,
    // judged by the last two digits, so 111 goes with 11 and not with 21.
    const std::pair<int, const char*> cases[] = {{1, "пассажир"},    {2, "пассажира"},  {4, "пассажира"},   {5, "пассажиров"},
                                                 {11, "пассажиров"}, {12, "пассажиров"}, {14, "пассажиров"}, {21, "пассажир"},
                                                 {22, "пассажира"},  {111, "пассажиров"}};
    for (const auto& [count, word] : cases) {
        EXPECT_EQ(Bundle().CallGlobal<Engine::String>("Vantorel.Vehicles.VantorelPassengerWord", int32_t{count}), word) << count;
    }
}

TEST_F(Speedometer, FuelIsZeroOnlyWhenEmpty) {
    // Plain rounding would turn 0.2 into 0, so a tank that is not empty shows at least 1. Other
    // values are rounded, 37.6 to 38, and the result is held between 0 and 100.
    const std::pair<float, int> cases[] = {{0.0f, 0}, {-0.5f, 0}, {0.2f, 1}, {1.4f, 1}, {37.6f, 38}, {100.0f, 100}, {130.0f, 100}};
    for (const auto& [percent, shown] : cases) {
        EXPECT_EQ(Bundle().CallGlobal<int32_t>("Vantorel.Vehicles.VantorelFuelShown", percent), shown) << percent;
    }
}

// The level the server tells for the car reaches the record; an endless tank shows none.
TEST_F(Speedometer, TheCarsFuelLevelComesFromTheServersLevels) {
    // The car's kind is "civil", so a fuel level is shown for a car that is not owned too.
    Engine::Handle<Engine::Entity> car = SeatedCar("civil");
    Object cars = System("Vantorel.Vehicles.VantorelVehicleSystem");
    double now = 1.0;
    // The record after the slow part was rebuilt with the level.
    auto recordAfter = [&](const char* line) {
        EXPECT_TRUE(Method<bool>(cars, "OnPacket", Engine::String(line)));
        // Five calls and the one returned make six in a row, so at least one rebuild falls among
        // them wherever the count stood. The time is shared by all the lines and only moves
        // forward.
        for (int call = 0; call < 5; ++call) Text(now += 0.1);
        return Json(now += 0.1);
    };
    const std::pair<const char*, int> cases[] = {{"VEH|FUEL|801|0.4|50|3", 1}, {"VEH|FUEL|801|0|50|3", 0}, {"VEH|FUEL|801|64.6|50|3", 65}};
    for (const auto& [line, shown] : cases) EXPECT_EQ(recordAfter(line)["fuel"], shown) << line;
    // A negative level means no fuel entry at all, unlike the 0 of an empty tank.
    EXPECT_FALSE(recordAfter("VEH|FUEL|801|-1|50|3").contains("fuel")) << "endless";
}

TEST_F(Speedometer, APassengerOfACarMovedByTheNetworkSeesTheDistanceItCovers) {
    Engine::Handle<Engine::Entity> car = SeatedCar("owned", "seat_front_right");
    EXPECT_EQ(Json(1.0)["spd"], 0);
    EXPECT_EQ(Json(1.0)["drv"], 0);
    car->SetWorldPosition({0, 1, 0, 1});
    // The short call must not move the starting point either: the next one still measures the
    // whole metre since 1.0.
    EXPECT_EQ(Json(1.02)["spd"], 0) << "calls 0.03 s apart or closer measure nothing";
    // 1 m in 0.1 s is 10 m/s, and four tenths of the difference are taken: 0 + 0.4 * 10 = 4 m/s,
    // 14.4 km/h. The next step gives 4 + 0.4 * 6 = 6.4 m/s, 23 km/h.
    EXPECT_EQ(Json(1.1)["spd"], 14) << "10 m/s smoothed from 0: 4 m/s";
    car->SetWorldPosition({0, 2, 0, 1});
    EXPECT_EQ(Json(1.2)["spd"], 23) << "6.4 m/s";
    car->SetWorldPosition({0, 100, 0, 1});
    // 98 m in 0.1 s is taken for a relocation, and the speed shown before is kept.
    EXPECT_EQ(Json(1.3)["spd"], 23) << "a jump of 980 m/s is no speed";
    // A reading on the blackboard goes before the measured distance: 2 m/s is 7.2 km/h, with no
    // smoothing from 23.
    Board(car).SetFloat(Engine::CName("SpeedValue"), 2.0f);
    EXPECT_EQ(Json(1.4)["spd"], 7) << "the car's own speed when it reads one";
}

TEST_F(Speedometer, AKnownEngineShowsRpmAndGearToTheDriverOrWhileItRuns) {
    Engine::Handle<Engine::Entity> car = Engine::SpawnFromRecord(Engine::TweakDBIdOf(kTuned), {0, 0, 0, 1}, {0, 0, 0, 1}, "");
    ASSERT_TRUE(car);
    Seat(car, "seat_front_right");
    Engine::Blackboard& board = Board(car);
    nlohmann::json idle = Json(1.0);
    EXPECT_EQ(idle["name"], "Hella Tuned") << "the record's name for a car of nobody's list";
    EXPECT_FALSE(idle.contains("rpm")) << "a passenger of a car at rest";
    struct Case {
        float speed;
        float rpm;
        int gear;
        // JSON because the gear is a number when engaged and a letter at 0.
        nlohmann::json shown;
    };
    // Gear 0 is reverse only when the car clearly rolls back: -3 m/s gives "R", while -0.4 m/s
    // still counts as standing and gives "N". In the last case the speed is 0 and the passenger
    // sees the values because the engine turns.
    const Case cases[] = {{14.0f, 3200.4f, 3, 3}, {-3.0f, 1500.0f, 0, "R"}, {-0.4f, 900.0f, 0, "N"}, {0.0f, 800.0f, 0, "N"}};
    double now = 1.0;
    for (const Case& c : cases) {
        board.SetFloat(Engine::CName("SpeedValue"), c.speed);
        board.SetFloat(Engine::CName("RPMValue"), c.rpm);
        board.SetInt(Engine::CName("GearValue"), c.gear);
        nlohmann::json record = Json(now += 0.1);
        EXPECT_EQ(record["rpm"], static_cast<int>(c.rpm + 0.5f)) << c.speed;
        EXPECT_EQ(record["max"], 7000);
        EXPECT_EQ(record["gear"], c.shown) << c.speed;
    }
    Engine::UnseatCharacter(*Engine::LocalPlayer().Get());
    Seat(car, "seat_front_left");
    // RPM and speed are both 0 now, which hid the engine values from the passenger at the start;
    // the driver's seat alone brings them.
    board.SetFloat(Engine::CName("RPMValue"), 0.0f);
    EXPECT_EQ(Json(now += 0.1)["gear"], "N") << "the driver sees the engine at rest";
}

// The same metre in 0.1 s gives a passenger 14 km/h. For the driver the blackboard's 0 stands, and
// the distance covered is not used.
TEST_F(Speedometer, TheDriverSeesOnlyTheCarsOwnSpeed) {
    Engine::Handle<Engine::Entity> car = SeatedCar("owned");
    Json(1.0);
    car->SetWorldPosition({0, 1, 0, 1});
    EXPECT_EQ(Json(1.1)["spd"], 0);
}

}  // namespace
}  // namespace Cars
