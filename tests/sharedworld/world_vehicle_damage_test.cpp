// The copies' health and the driven car's dents as the server hears of them: a copy takes the
// server's health first, then only real falls below it are reported, and the dent grid goes out
// when it changed, never as the all-zero grid of a fresh car.
#include <string>
#include <vector>

#include "tests/sharedworld/world_vehicles_fixture.h"

namespace SharedWorld {
namespace {

class WorldVehicleDamage : public WorldVehicles {
protected:
    // A server car at 80 per cent whose copy took the health and is confirmed.
    Engine::Handle<Engine::Entity> ConfirmedAt80(const std::string& id) {
        Engine::Handle<Engine::Entity> car = SpawnCar(id);
        CarLine(id, 0, "owned");
        Line("WVHP|" + id + "|80");
        Ticks(1);
        EXPECT_FLOAT_EQ(CarHealth(car), 80);
        Ticks(4);
        Recording().Clear();
        return car;
    }
};

TEST_F(WorldVehicleDamage, OnlyFallsBelowTheServersHealthAreReported) {
    struct Step {
        float health;
        std::vector<std::string> sent;
    };
    const std::vector<std::vector<Step>> cases = {
        {{79.5f, {}}, {78, {"/wv_hp 50 78.0"}}},
        {{95, {}}, {94.5f, {}}, {81, {}}, {79.5f, {}}},
        {{90, {}}, {70, {"/wv_hp 52 70.0"}}, {85, {}}, {69.5f, {}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Engine::Handle<Engine::Entity> car = ConfirmedAt80(std::to_string(50 + i));
        std::vector<std::string> sent;
        for (const Step& step : cases[i]) {
            SetCarHealth(car, step.health);
            Ticks(1);
            sent.insert(sent.end(), step.sent.begin(), step.sent.end());
            EXPECT_EQ(Sent(), sent) << step.health;
        }
    }
}

TEST_F(WorldVehicleDamage, AnUnconfirmedCopyIsHeldAtTheServersHealth) {
    Engine::Handle<Engine::Entity> car = SpawnCar("41");
    Line("WVHP|41|60");
    Ticks(2);
    SetCarHealth(car, 30);
    Ticks(1);
    EXPECT_FLOAT_EQ(CarHealth(car), 60);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(WorldVehicleDamage, TheDriverSendsTheDentGridWhenItChanged) {
    const std::string zeros(60, '0');
    const std::string dented = "ff" + std::string(58, '0');
    struct Case {
        std::vector<std::string> readings;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {{zeros, zeros, dented, dented}, {"/wv_grid 60 " + dented}},
        {{dented, zeros}, {"/wv_grid 61 " + dented, "/wv_grid 61 " + zeros}},
        {{std::string(59, 'f'), std::string(61, 'f'), "FF" + std::string(58, '0')}, {"/wv_grid 62 " + dented}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const std::string id = std::to_string(60 + i);
        Engine::Handle<Engine::Entity> car = SpawnCar(id);
        CarLine(id, 2, "owned");
        Seat(car, "seat_front_left");
        std::vector<nlohmann::json> readings(c.readings.begin(), c.readings.end());
        Program("NetworkGameSystem.VehicleGridHex", ScriptVM::Answer::Sequence(readings));
        Recording().Clear();
        Ticks(static_cast<int>(c.readings.size()));
        std::vector<std::string> grids;
        for (const std::string& line : Sent()) {
            if (line.rfind("/wv_grid", 0) == 0) grids.push_back(line);
        }
        EXPECT_EQ(grids, c.sent);
        CallMethodVoid(Cars(), "OnLocalUnmount", Engine::Handle<Engine::IScriptable>(car.Get()));
        CallMethodVoid(Cars(), "PutOut", Engine::String(""));
    }
}

TEST_F(WorldVehicleDamage, APassengerReportsNoDents) {
    Engine::Handle<Engine::Entity> car = SpawnCar("43");
    CarLine("43", 0, "owned");
    Seat(car, "seat_back_left");
    Program("NetworkGameSystem.VehicleGridHex", ScriptVM::Answer::Value("ff" + std::string(58, '0')));
    Ticks(2);
    EXPECT_TRUE(CallsOf("NetworkGameSystem.VehicleGridHex").empty());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"/wv_enter 43 seat_back_left"}));
}

}  // namespace
}  // namespace SharedWorld
