// A vehicle record as the car screens read it: the database's facts localized, LocKey texts the
// game has no text for counted as none, and the names the owned-car system gives a record.
#include "platform/engine/vehicle_records.h"
#include "tests/cars/cars_fixture.h"

namespace Cars {
namespace {

// Registers three vehicle records with the engine once for the whole suite, then reads them back
// through the scripts' vehicle system. Facts returns what the scripts read of a record as one
// string joined by bars, and Name returns the name the screens would show. Localized texts are set
// for three keys only, so the tests can tell a key with a text from one without.
class CarRecords : public CarsSuite {
protected:
    Object Vehicles() { return System("Vantorel.Vehicles.VantorelVehicleSystem"); }
    std::string Facts(const std::string& record) {
        return Method<Engine::String>(Vehicles(), "TestRecordsFacts", Engine::String(record)).c_str();
    }
    std::string Name(const std::string& record) {
        return Method<Engine::String>(Vehicles(), "CarName", Engine::String(record)).c_str();
    }

    static Engine::VehicleRecordFacts Quadra() {
        Engine::VehicleRecordFacts facts;
        facts.displayName = "LocKey#9101";
        facts.manufacturer = "LocKey#9102";
        facts.mass = 1650;
        facts.horsepower = 420.5f;
        facts.driveLayout = "LocKey#9103";
        facts.productionYear = "2069-2077";
        facts.info = "LocKey#9104";  // the game has no text for it
        facts.topGearMaxSpeed = 75;
        facts.maxWheelTurnDeg = 38;
        facts.engineMaxRPM = 7200;
        facts.visualCustomization = true;
        return facts;
    }
    // The records and texts are set once and shared, so a test that changed them would change what
    // the other sees.
    static void SetUpTestSuite() {
        CarsSuite::SetUpTestSuite();
        Engine::DescribeVehicleRecord("Vehicle.v_test_records_quadra", Quadra());
        // Only the name, mass and bike flag are set, so the expected string also shows how fields
        // left at their defaults come out: empty texts, 0.0 and no.
        Engine::VehicleRecordFacts bike;
        bike.displayName = "Arch Nazaré";
        bike.mass = 240;
        bike.bike = true;
        Engine::DescribeVehicleRecord("Vehicle.v_test_records_arch_player", bike);
        Engine::VehicleRecordFacts keyed;
        keyed.displayName = "LocKey#9199";  // never localized
        Engine::DescribeVehicleRecord("Vehicle.v_test_records_keyed_player", keyed);
        Engine::SetLocalizedText("LocKey#9101", "Type-66 Javelina");
        Engine::SetLocalizedText("LocKey#9102", "Quadra");
        Engine::SetLocalizedText("LocKey#9103", "Задний привод");
    }
};

TEST_F(CarRecords, EachFactOfARecordReachesTheScripts) {
    struct Case {
        const char* record;
        const char* facts;
    };
    // Thirteen fields: whether the record exists, name, maker, mass, horsepower, drive, years,
    // info, top speed, wheel turn, RPM, customization, bike. The Quadra's info is empty because
    // its key has no text, not the raw key.
    const Case cases[] = {
        {"Vehicle.v_test_records_quadra",
         "yes|Type-66 Javelina|Quadra|1650.0|420.5|Задний привод|2069-2077||75.0|38.0|7200.0|yes|no"},
        {"Vehicle.v_test_records_arch_player", "yes|Arch Nazaré||240.0|0.0||||0.0|0.0|0.0|no|yes"},
        {"Vehicle.v_test_records_keyed_player", "yes|||0.0|0.0||||0.0|0.0|0.0|no|no"},
        // The game's own car, with a display name and none of the parts.
        {"Vehicle.StandInCar", "yes|Stand-in Car||0.0|0.0||||0.0|0.0|0.0|no|no"},
        {"Vehicle.v_no_such_car", "no|||0.0|0.0||||0.0|0.0|0.0|no|no"},
    };
    for (const Case& c : cases) EXPECT_EQ(Facts(c.record), c.facts) << c.record;
}

TEST_F(CarRecords, ACarIsNamedByTheCatalogElseItsRecordsNameElseTheBareRecord) {
    // Only the Quadra gets a catalog entry, and that name wins over its localized "Type-66
    // Javelina". The keyed record has no usable name, so it falls to the bare record:
    // "Vehicle.v_test_records_keyed_player" loses "Vehicle.v_" and "_player".
    Packet("VEH|CAT~Vehicle.v_test_records_quadra|Quadra Type-66 «Javelina»|95000|sport");
    const std::pair<const char*, const char*> cases[] = {
        {"Vehicle.v_test_records_quadra", "Quadra Type-66 «Javelina»"},
        {"Vehicle.v_test_records_arch_player", "Arch Nazaré"},
        {"Vehicle.v_test_records_keyed_player", "test_records_keyed"},
        {"Vehicle.v_no_such_car_player", "no_such_car"},
    };
    for (const auto& [record, name] : cases) EXPECT_EQ(Name(record), name) << record;
}

}  // namespace
}  // namespace Cars
