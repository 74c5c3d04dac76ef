// A vehicle model as the database describes it to the scripts: its parts reached through foreign
// keys, the drive figures through the vehicle globals, its texts through the localization.
#include "platform/engine/vehicle_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"

namespace {

using namespace Engine;

// Each test gets a freshly started engine and game instance. The helpers read through script calls
// and not through the C++ functions, so the registered names, parameters and result types are
// exercised as well.
class VehicleRecordsTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
    }
    void TearDown() override { StopEngine(); }

    // The fallback handed over is the default id, so a missing link comes back with value 0, the
    // same as a link written as none.
    static TweakDBID Key(TweakDBID record, const char* flat) {
        TweakDBID result{};
        TweakDBID path = TweakDBIdOf(record, flat);
        TweakDBID none{};
        ScriptArgument out = Arg(result);
        ScriptArgument given[] = {Arg(path), Arg(none)};
        EXPECT_TRUE(CallStatic(&ExecuteFunction, CName("TweakDBInterface"), CName("GetForeignKey"), &out, given));
        return result;
    }
    // The fallback is the caller's, so a test can pass a figure that no record holds and tell a
    // missing flat from a stored 0.
    static float Number(TweakDBID record, const char* flat, float fallback) {
        float result = 0;
        TweakDBID path = TweakDBIdOf(record, flat);
        ScriptArgument out = Arg(result);
        ScriptArgument given[] = {Arg(path), Arg(fallback)};
        EXPECT_TRUE(CallStatic(&ExecuteFunction, CName("TweakDBInterface"), CName("GetFloat"), &out, given));
        return result;
    }
    // A missing text reads as "none", which differs from an empty text that was really stored.
    static std::string Text(TweakDBID record, const char* flat) {
        String result;
        TweakDBID path = TweakDBIdOf(record, flat);
        String fallback = "none";
        ScriptArgument out = Arg(result);
        ScriptArgument given[] = {Arg(path), Arg(fallback)};
        EXPECT_TRUE(CallStatic(&ExecuteFunction, CName("TweakDBInterface"), CName("GetString"), &out, given));
        return result;
    }
    static float Global(const char* function, TweakDBID record) {
        // Starts at -1, so an answer of 0 has to come from the function and not from an untouched
        // result.
        float result = -1;
        ScriptArgument out = Arg(result);
        ScriptArgument given = Arg(record);
        EXPECT_TRUE(CallGlobal(&ExecuteFunction, CName(function), &out, {&given, 1})) << function;
        return result;
    }
    static std::string Localized(const std::string& key) {
        String result;
        String given = key;
        ScriptArgument out = Arg(result);
        ScriptArgument argument = Arg(given);
        EXPECT_TRUE(CallGlobal(&ExecuteFunction, CName("GetLocalizedText"), &out, {&argument, 1}));
        return result;
    }
};

// Every field but bike gets a value other than its default, so a flat that was never written can't
// pass for a written one.
VehicleRecordFacts Quadra() {
    VehicleRecordFacts facts;
    facts.displayName = "LocKey#7001";
    facts.manufacturer = "LocKey#7002";
    facts.mass = 1650;
    facts.horsepower = 420;
    facts.driveLayout = "RWD";
    facts.productionYear = "2069-2077";
    facts.info = "LocKey#7003";
    facts.topGearMaxSpeed = 75;
    facts.maxWheelTurnDeg = 38;
    facts.engineMaxRPM = 7200;
    facts.visualCustomization = true;
    return facts;
}

// Writes one full description and reads it back over both ways in: the flats through foreign keys,
// and the three globals.
TEST_F(VehicleRecordsTest, ADescribedModelIsAVehicleRecordWhosePartsTheFlatsReach) {
    DescribeVehicleRecord("Vehicle.v_test_quadra", Quadra());
    TweakDBID car = TweakDBIdOf("Vehicle.v_test_quadra");
    Class* type = TweakDB::Get().RecordType(car);
    // An ASSERT and not an EXPECT, because the next line goes through the pointer.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Name(), "gamedataVehicle_Record");
    EXPECT_EQ(Text(car, ".displayName"), "LocKey#7001");
    // Two hops: the key flat gives the part's id, then the part's own flat is read.
    EXPECT_EQ(Text(Key(car, ".manufacturer"), ".displayName"), "LocKey#7002");
    TweakDBID ui = Key(car, ".vehicleUIData");
    EXPECT_EQ(Number(ui, ".mass", 0), 1650);
    EXPECT_EQ(Number(ui, ".horsepower", 0), 420);
    EXPECT_EQ(Text(ui, ".driveLayout"), "RWD");
    EXPECT_EQ(Text(ui, ".productionYear"), "2069-2077");
    EXPECT_EQ(Key(car, ".type"), TweakDBIdOf("Vehicle.Car"));
    // Only the presence of the key is checked, as the template record carries no flats to compare.
    EXPECT_NE(Key(car, ".visualCustomizationTemplate").value, 0u);
    // The 75 has passed through the engine record, its list of one gear and that gear's own flat.
    EXPECT_EQ(Global("VehicleTopGearMaxSpeed", car), 75);
    EXPECT_EQ(Global("VehicleMaxWheelTurnDeg", car), 38);
    EXPECT_EQ(Global("VehicleEngineMaxRPM", car), 7200);
}

// The second description leaves most fields at their defaults, so the checks below hold only if
// defaults are written over the earlier values too.
TEST_F(VehicleRecordsTest, DescribingAgainReplacesWhatTheModelHad) {
    DescribeVehicleRecord("Vehicle.v_test_bike", Quadra());
    VehicleRecordFacts bike;
    bike.displayName = "Kusanagi";
    bike.bike = true;
    DescribeVehicleRecord("Vehicle.v_test_bike", bike);
    TweakDBID record = TweakDBIdOf("Vehicle.v_test_bike");
    EXPECT_EQ(Text(record, ".displayName"), "Kusanagi");
    // The type link moves from the shared car record to the shared bike record.
    EXPECT_EQ(Key(record, ".type"), TweakDBIdOf("Vehicle.Bike"));
    EXPECT_EQ(Key(record, ".manufacturer").value, 0u) << "no manufacturer now";
    EXPECT_EQ(Key(record, ".visualCustomizationTemplate").value, 0u);
    // The gears flat is now an empty list, so the reader stops at its length check and doesn't
    // reach the gear of the first description.
    EXPECT_EQ(Global("VehicleTopGearMaxSpeed", record), 0) << "no gears now";
    EXPECT_EQ(Global("VehicleEngineMaxRPM", record), 0);
}

// Nothing is described in this test, so the loop shows how the readers end when links are missing,
// for two vehicle names and a character's.
TEST_F(VehicleRecordsTest, ARecordWithoutPartsAnswersZeroAndTheDefaults) {
    for (const char* name : {"Vehicle.StandInCar", "Vehicle.no_such_car", "Character.Panam"}) {
        TweakDBID record = TweakDBIdOf(name);
        for (const char* global : {"VehicleTopGearMaxSpeed", "VehicleMaxWheelTurnDeg", "VehicleEngineMaxRPM"}) {
            EXPECT_EQ(Global(global, record), 0) << name << " " << global;
        }
        // The missing UI data gives a default id, and reading a flat of it hands back the 12.5
        // passed in.
        EXPECT_EQ(Number(Key(record, ".vehicleUIData"), ".mass", 12.5f), 12.5f) << name;
    }
    // The type has to match as well: the name flat read as a Float gives the caller's 3.
    TweakDBID seeded = TweakDBIdOf("Vehicle.StandInCar");
    EXPECT_EQ(Number(seeded, ".displayName", 3), 3) << "a text flat is no number";
}

TEST_F(VehicleRecordsTest, LocalizationAnswersAKeysTextElseTheKey) {
    // Asked before a text is set, so that the later change of answer is due to SetLocalizedText
    // alone.
    EXPECT_EQ(Localized("LocKey#7101"), "LocKey#7101");
    SetLocalizedText("LocKey#7101", "Квадра");
    EXPECT_EQ(Localized("LocKey#7101"), "Квадра");
    EXPECT_EQ(Localized("UI-Labels-Resume"), "Resume") << "the game's own labels stay";
    EXPECT_EQ(Localized("Plain text"), "Plain text");
}

}  // namespace
