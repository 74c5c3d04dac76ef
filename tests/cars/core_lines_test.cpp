// The server's car texts: the list and the catalog, a car brought out, the garbage a link may
// carry, and the game's own summoning refused.
#include "platform/engine/ink_popups.h"
#include "platform/engine/player_vehicles.h"
#include "platform/engine/session_state.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_records.h"
#include "tests/cars/core_fixture.h"
#include "tests/scriptface/ink_tree.h"

namespace Cars {
namespace {

class CoreLines : public CoreSuite {
protected:
    std::string Name(const std::string& record) { return Method<Engine::String>(Vehicles(), "CarName", Engine::String(record)).c_str(); }
};

TEST_F(CoreLines, TheListSkipsShortRecordsAndACarGoneFromItLeavesTheGaragePageAtOnce) {
    // Records are split by '~' and fields by '|'. Car 8 reads as uid 8, record, plate NC-8, state
    // garage, own 0, then after one more field the colour 150,20,25. Car 7 stops before the
    // colour, so its last part is empty, and car 9 stops after own.
    Packet("VEH|LIST~7|Vehicle.v_x|NC-7|out|1|0~8|Vehicle.v_y|NC-8|garage|0|1 500|150,20,25|1~9|Vehicle.v_z|NC-9|out|1");
    EXPECT_EQ(Car(7), "out|NC-7|Vehicle.v_x|1|");
    EXPECT_EQ(Car(8), "garage|NC-8|Vehicle.v_y|0|150,20,25");
    EXPECT_EQ(Car(9), "") << "five fields are too few";
    Object page = Method<Object>(Vehicles(), "TestCoreGarageHost");
    // A failed cast gives null, for which Shows() is false. The positive checks before and after
    // keep the negative one from passing on a missing page.
    auto* root = dynamic_cast<Engine::InkWidget*>(page.Get());
    EXPECT_TRUE(Shows(root, "NC-8  #8  y"));
    // A list replaces the one before it: car 8 is gone because it is not named again.
    Packet("VEH|LIST~7|Vehicle.v_x|NC-7|out|1|0");
    EXPECT_EQ(Car(8), "");
    EXPECT_FALSE(Shows(root, "NC-8  #8  y")) << "the page was drawn again with the list";
    EXPECT_TRUE(Shows(root, "> NC-7  #7  x"));
}

TEST_F(CoreLines, EachListAndSpawnEmptiesTheGamesOwnVehicleList) {
    Engine::SetSaveVehicles({{"quadra", Engine::TweakDBIdOf("Vehicle.v_sport2_quadra_type66_player"), true}});
    Packet("VEH|LIST~7|Vehicle.v_sport2_quadra_type66_player|NC-7|out|1|0");
    ASSERT_EQ(Engine::SaveVehicles().size(), 1u);
    EXPECT_FALSE(Engine::SaveVehicles()[0].unlocked) << "even a listed car is the server's, not the game's";
    // Unlocked again, because the list has already locked it and the check after the spawn would
    // otherwise pass without the spawn doing anything.
    Engine::SetSaveVehicles({{"quadra", Engine::TweakDBIdOf("Vehicle.v_sport2_quadra_type66_player"), true}});
    Packet("VEH|SPAWN|7|Vehicle.v_sport2_quadra_type66_player|NC-7|");
    EXPECT_FALSE(Engine::SaveVehicles()[0].unlocked);
}

TEST_F(CoreLines, TheCatalogNamesCarsAndSkipsRecordsOfThreeFields) {
    // Beta's record has three fields and the last one has an empty name, so both fall back to a
    // name cut from the record: "Vehicle.v_b_player" loses "Vehicle.v_" and "_player" and leaves
    // "b".
    Packet("VEH|CAT~Vehicle.v_a_player|Alpha|1000|economy~Vehicle.v_b_player|Beta|2000~Vehicle.v_c_player||3000|sport");
    EXPECT_EQ(Name("Vehicle.v_a_player"), "Alpha");
    EXPECT_EQ(Name("Vehicle.v_b_player"), "b") << "a record of three fields names nothing";
    EXPECT_EQ(Name("Vehicle.v_c_player"), "c") << "an empty catalog name names nothing";
    Packet("VEH|CAT~");
    EXPECT_EQ(Name("Vehicle.v_a_player"), "a") << "the catalog is replaced";
}

TEST_F(CoreLines, TheModelsFactsAreTheDatabasesAndNoneSayNoData) {
    Engine::VehicleRecordFacts full;
    full.displayName = "Quadra";
    // Shown as 300, so the value is rounded; cutting off the fraction would give 299.
    full.horsepower = 299.6f;
    full.mass = 1200;
    full.driveLayout = "Задний привод";
    full.productionYear = "2069-2077";
    full.topGearMaxSpeed = 69.45f;  // 250.02 km/h
    full.info = "Быстрая.";
    Engine::DescribeVehicleRecord("Vehicle.v_test_core_full", full);
    // Facts left unset drop their whole line from the text, while the blank line before the info
    // stays.
    Engine::VehicleRecordFacts some;
    some.mass = 240;
    some.info = "Мотоцикл.";
    Engine::DescribeVehicleRecord("Vehicle.v_test_core_some", some);
    // A display name alone is not a fact to show, so this record reads like one that was never
    // described.
    Engine::DescribeVehicleRecord("Vehicle.v_test_core_bare", Engine::VehicleRecordFacts{.displayName = "Bare"});
    const struct {
        const char* record;
        const char* text;
    } cases[] = {
        {"Vehicle.v_test_core_full",
         "Мощность: 300 л.с.\nМасса: 1200 кг\nПривод: Задний привод\nГоды выпуска: 2069-2077\nМакс. скорость: около 250 км/ч\n\nБыстрая."},
        {"Vehicle.v_test_core_some", "Масса: 240 кг\n\nМотоцикл."},
        {"Vehicle.v_test_core_bare", "Нет данных"},
        {"Vehicle.v_test_core_unknown", "Нет данных"},
        {"", "Нет данных"},
    };
    for (const auto& c : cases) EXPECT_EQ(Method<Engine::String>(Vehicles(), "Stats", Engine::String(c.record)), Engine::String(c.text)) << c.record;
}

TEST_F(CoreLines, ACarBroughtOutIsAnnouncedAndAnUnknownOneBecomesThePlayers) {
    Packet("VEH|LIST~8|Vehicle.v_y|NC-8|garage|0|0");
    // The sound record keeps growing, so its length now marks where this test's own sounds begin.
    size_t sounds = Engine::PlayedSoundEvents().size();
    // Record, plate and colour differ from the list on purpose. Car 8 keeps its listed values,
    // stays own 0, and is announced as "y  NC-8", not by the packet's plate.
    Packet("VEH|SPAWN|8|Vehicle.v_other|NC-X|1,2,3");
    EXPECT_EQ(Car(8), "out|NC-8|Vehicle.v_y|0|") << "a known car only comes out";
    EXPECT_EQ(MessageText(), "y  NC-8 рядом");
    // Uid 12 is not in the list, so the packet's record, plate and colour make a new car with own
    // 1.
    Packet("VEH|SPAWN|12|Vehicle.v_z|NC-12|1,2,3");
    EXPECT_EQ(Car(12), "out|NC-12|Vehicle.v_z|1|1,2,3");
    ASSERT_TRUE(Message());
    EXPECT_EQ(MessageText(), "z  NC-12 рядом");
    EXPECT_FLOAT_EQ(Message()->duration, 4.0f);
    Lines played = Engine::PlayedSoundEvents();
    EXPECT_EQ(Lines(played.begin() + static_cast<std::ptrdiff_t>(sounds), played.end()), (Lines{"ui_jingle_car_call", "ui_jingle_car_call"}));
    Packet("VEH|DESPAWN|12");
    EXPECT_EQ(Car(12), "out|NC-12|Vehicle.v_z|1|1,2,3") << "the world vehicle leaves by itself; the list stays";
    EXPECT_EQ(Commands(), Lines{});
}

TEST_F(CoreLines, GarbageOfEveryKindEndsWithoutAnErrorOrASentLine) {
    // The NUL is appended as a char, since a string built from a literal alone would end before
    // it.
    const std::string control = std::string("VEH|SPAWN|7\x01|Vehicle.v_x|P\n|") + '\0';
    // The texts cover missing and surplus fields, ids that are words or negative, control
    // characters and unknown verbs. They run one after another in the same session, so what one
    // text leaves behind is there for the next.
    const std::string texts[] = {
        "VEH|", "VEH||", "VEH|LIST", "VEH|LIST~", "VEH|LIST~||||||~", "VEH|LIST~abc|Vehicle.v_x|P|out|1|0",
        "VEH|LIST~-3|Vehicle.v_x|P|out|1|x|y|z|extra|extra", "VEH|LIST~7|Vehicle.v_x\x02|P\x1f|\x7f|1|1e99",
        "VEH|CAT", "VEH|CAT~|||", "VEH|CAT~Vehicle.v_x|\x01|abc|\x02~~~", "VEH|SHOW", "VEH|SHOW|", "VEH|SHOW|a|b|c|d|e|f|g|h",
        "VEH|MENU", "VEH|MENU|", "VEH|MENU|garage", "VEH|MENU|dealers", "VEH|SPAWN", "VEH|SPAWN|", "VEH|SPAWN|7",
        "VEH|SPAWN|7|Vehicle.v_x", "VEH|SPAWN|seven|Vehicle.v_x|P|", "VEH|SPAWN|-7|Vehicle.v_x|P|", control,
        "VEH|DESPAWN", "VEH|DESPAWN|", "VEH|DESPAWN|x|y", "VEH|TEST", "VEH|TEST|", "VEH|IMPQ", "VEH|IMPQ|7",
        "VEH|IMPQ|7|P", "VEH|IMPQ|7 bank|P|Vehicle.v_x", "VEH|IMPQ|x|P|Vehicle.v_x", "VEH|UNKNOWN|1|2|3", "VEH|GARAGE|",
        "VEH|FUEL|", "VEH|NOTE|\x01",
    };
    for (const std::string& text : texts) Packet(text);
    // Gives ticks a second to send a line or open a menu late, before the checks look for either.
    Wait(1.0);
    EXPECT_EQ(Commands(), Lines{});
    // Uid 0 is where "abc" or "seven" would land if a failed number were taken as zero.
    EXPECT_EQ(Car(0), "") << "an id that is no number makes no car";
    EXPECT_EQ(Car(-7), "");
    EXPECT_TRUE(Engine::AttachedPopups().empty()) << "no menu opened from a cut or unknown text";
}

TEST_F(CoreLines, TheGamesSummoningAnswersTheNoCallTextAtMostOnceInFiveSeconds) {
    const std::string noCall = "Машины больше не подают. Заберите свою в гараже у дома или на городской стоянке";
    Object slots(Engine::TypeSystem::Get().GetClass("QuickSlotsManager")->CreateInstance());
    // Chooses a car first, so that a summon has something to bring and an empty result means it
    // was refused.
    Bundle().CallGlobalVoid("Vantorel.Tests.Cars.Core.TestCoreChoose", slots, Engine::String("Vehicle.StandInCar"));
    EXPECT_TRUE(Method<bool>(Vehicles(), "TestCoreActiveIs", Engine::String("Vehicle.StandInCar")));
    EXPECT_EQ(Method<Engine::TweakDBID>(slots, "GetActiveVehicle"), Engine::TweakDBIdOf("Vehicle.StandInCar")) << "the game's choice ran too";
    Call(slots, "SummonActiveVehicle", false);
    EXPECT_EQ(MessageText(), noCall);
    EXPECT_EQ(Method<Engine::TweakDBID>(slots, "GetSummonedVehicle"), Engine::TweakDBID{}) << "nothing came";
    // Replaces the notice with "-", so that a repeated notice can be told from the one still
    // showing.
    MarkMessages();
    float first = Method<float>(Vehicles(), "Now");
    // Both calls below come 2 s after the first answer, inside the 5 s, and both ways of summoning
    // share that one wait.
    Wait(2.0);
    Call(slots, "SummonActiveVehicle", false);
    Call(slots, "SummonVehicle", Engine::TweakDBIdOf("Vehicle.v_x"));
    EXPECT_EQ(MessageText(), "-") << "the key held or pressed again within 5 s";
    // 2.0 + 3.1 = 5.1 s since the first answer, but 3.1 s since the refused calls. The notice
    // returning shows that silent calls do not start the wait anew.
    Wait(3.1);
    EXPECT_NEAR(Method<float>(Vehicles(), "Now") - first, 5.1, 1e-3);
    Call(slots, "SummonActiveVehicle", true);
    EXPECT_EQ(MessageText(), noCall);
    EXPECT_EQ(Method<Engine::TweakDBID>(slots, "GetSummonedVehicle"), Engine::TweakDBID{});
    MarkMessages();
    // Waits out the 5 s again, so that the other call can show its own notice.
    Wait(5.1);
    Call(slots, "SummonVehicle", Engine::TweakDBIdOf("Vehicle.v_x"));
    EXPECT_EQ(MessageText(), noCall) << "the quick slot's call of a vehicle answers alike";
    EXPECT_EQ(Method<Engine::TweakDBID>(slots, "GetSummonedVehicle"), Engine::TweakDBID{});
    // With the session reported inactive the same call reaches the game, and the car chosen at the
    // start is summoned.
    Answer("VantorelMP_IsActive", false);
    Call(slots, "SummonActiveVehicle", false);
    EXPECT_EQ(Method<Engine::TweakDBID>(slots, "GetSummonedVehicle"), Engine::TweakDBIdOf("Vehicle.StandInCar")) << "outside a session the game calls it";
}

}  // namespace
}  // namespace Cars
