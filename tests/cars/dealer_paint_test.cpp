// The ratings of the dealer's card and the paint of cars: the colour packed into one number, and
// the body painted only for models that take paint.
#include <nlohmann/json.hpp>

#include "platform/engine/array_type.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_paint.h"
#include "platform/engine/vehicle_records.h"
#include "tests/cars/dealer_fixture.h"

namespace Cars {
namespace {

// Checks the figures on the dealer's card and the paint on the preview car. DescribePaintable
// builds one record that takes paint, and the Archer stands for the models that do not. The first
// tests call the rating and packing methods directly, and the later ones go through the page's
// events, then read the open event's JSON or the paint recorded on the car. Painting is delayed,
// so those tests wait and then tick the dealer by hand.
constexpr const char* kPaintable = "Vehicle.v_dealer_paintable";

class DealerPaint : public DealerSuite {
protected:
    // A model that takes paint: its template leaves the front window out, masks the body and paints
    // the rims.
    static void DescribePaintable() {
        Engine::VehicleRecordFacts facts;
        facts.displayName = "Paintable";
        facts.manufacturer = "Mizutani";
        facts.mass = 1200;
        facts.horsepower = 300;
        // The record holds metres per second, so 250 km/h is written as 250 / 3.6, about 69.4.
        facts.topGearMaxSpeed = 250 / 3.6f;
        facts.maxWheelTurnDeg = 40;
        facts.visualCustomization = true;
        Engine::DescribeVehicleRecord(kPaintable, facts);
        // The three flats below hang off this one name, and the paint test reads them back as the
        // mask, the left-out window and the painted rims.
        std::string paint = std::string(kPaintable) + "_inline_paint";
        Engine::TypeSystem& types = Engine::TypeSystem::Get();
        auto* names = static_cast<Engine::ArrayType*>(types.ResolveTypeName("array:CName"));
        Engine::ArrayValue excluded;
        // The array's elements are managed by its script type, so Construct has to come before
        // Insert, and Destruct ends the local array once the flat is set.
        names->Construct(&excluded);
        Engine::CName window("window_f");
        names->Insert(&excluded, 0, &window);
        Engine::TweakDB::Get().SetFlat(Engine::TweakDBIdOf(paint + ".excludedComponents"), names, &excluded);
        names->Destruct(&excluded);
        Engine::CName mask("body_mask");
        Engine::TweakDB::Get().SetFlat(Engine::TweakDBIdOf(paint + ".mask"), types.GetType(Engine::CName("CName")), &mask);
        bool rims = true;
        Engine::TweakDB::Get().SetFlat(Engine::TweakDBIdOf(paint + ".paintRims"), types.GetType(Engine::CName("Bool")), &rims);
    }
    void SetUp() override {
        DealerSuite::SetUp();
        DescribePaintable();
        // The paintable car goes first, so it is cars[0] in the JSON and the Archer is cars[1].
        Packet(std::string("VEH|CAT~") + kPaintable + "|Mizutani Shion|70000|sport~" + kArcher + "|Archer Hella|20000|economy");
        PageReady(true);
    }
};

TEST_F(DealerPaint, RatingsFollowTheRecordsDataAndStandInForWhatIsMissing) {
    // The first figure is the top speed over 330 km/h: 250 gives 0.758, 540 is cut to 1.000, and
    // 10.8 would give 0.033 but is raised to 0.050. The second fits horsepower per kilogram over
    // 0.35: 300 / 1200 is 0.25, which gives 0.714.
    struct Case {
        // Values too small to be real count as missing, so 90 kg, 1 hp and 1 degree give the same
        // card as all zeros. Horsepower then stands at 200 and is shown, while a missing top speed
        // rates 0.500 and leaves its text empty.
        float mass, horsepower, topSpeed, wheelTurn;
        const char* ratings;
    } cases[] = {
        {1200, 300, 250 / 3.6f, 40, "0.758 0.714 0.821 0.717 [250 км/ч] [300 л.с.]"},
        {0, 0, 0, 0, "0.500 0.381 0.717 0.552 [] [200 л.с.]"},
        {90, 1, 0, 1, "0.500 0.381 0.717 0.552 [] [200 л.с.]"},
        {5000, 1000, 150, 80, "1.000 0.571 1.000 0.171 [540 км/ч] [1000 л.с.]"},
        {300, 2, 3, 2, "0.050 0.050 0.427 0.715 [11 км/ч] [2 л.с.]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Method<Engine::String>(Vehicles(), "TestDealerRatings", c.mass, c.horsepower, c.topSpeed, c.wheelTurn),
                  Engine::String(c.ratings))
            << c.mass << " kg, " << c.horsepower << " hp";
    }
}

TEST_F(DealerPaint, ColoursPackIntoOneNumberWithoutSpillingChannels) {
    // A channel becomes two decimal digits, its share of 255 in hundredths, rounded and kept
    // within 01 to 99. For 150,20,25 that is 58.8, 7.8 and 9.8, so 59, 08 and 10 make 0.590810.
    // Without the upper limit 255 would become 100 and run into the next channel.
    struct Case {
        const char* color;
        // A text that is not three numbers from 0 to 255 gives -1, which no real colour can
        // produce, since black already packs to 0.010101.
        const char* packed;
    } cases[] = {
        {"150,20,25", "0.590810"}, {"18,18,20", "0.070708"}, {"0,0,0", "0.010101"},   {"255,255,255", "0.999999"},
        {"1,2", "-1.000000"},      {"256,0,0", "-1.000000"}, {"a,b,c", "-1.000000"}, {"1,2,3,4", "-1.000000"},
        {"", "-1.000000"},         {"-1,0,0", "-1.000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Method<Engine::String>(Vehicles(), "TestDealerPack", Engine::String(c.color)), Engine::String(c.packed)) << c.color;
    }
}

TEST_F(DealerPaint, TheDealersDataCarriesTheRecordsRatingsMakerAndPaint) {
    Enter();
    ASSERT_EQ(Emitted("dealer:open").size(), 1u);
    nlohmann::json open = nlohmann::json::parse(Emitted("dealer:open")[0]);
    // The catalog names the sport car first, so the categories do not follow the order of the
    // catalog.
    EXPECT_EQ(open["cats"], nlohmann::json::parse(R"([["economy","Эконом"],["sport","Спорт"]])")) << "in the dealer's order";
    nlohmann::json paintable = open["cars"][0];
    EXPECT_EQ(paintable["maker"], "Mizutani");
    EXPECT_EQ(paintable["paint"], true);
    // The exact comparison holds because the rating is rounded to three places before it goes into
    // the JSON; 250 / 330 itself is 0.7575 and on.
    EXPECT_EQ(paintable["speed"], 0.758);
    EXPECT_EQ(paintable["handling"], 0.821);
    EXPECT_EQ(paintable["speedText"], "250 км/ч");
    nlohmann::json archer = open["cars"][1];
    EXPECT_EQ(archer["maker"], "Archer") << "the name's first word without a maker";
    EXPECT_EQ(archer["paint"], false);
    EXPECT_EQ(archer["speedText"], "");
}

TEST_F(DealerPaint, TheChosenColourIsPaintedOnThePreviewAFewTicksLater) {
    Enter();
    Web("dealer:select", std::string(kPaintable) + "|150,20,25");
    Wait(0.3);
    Call(Vehicles(), "TestDealerTick");
    std::vector<Engine::Handle<Engine::Entity>> cars = PreviewCars();
    ASSERT_EQ(cars.size(), 1u);
    std::optional<Engine::CarPaint> early = Engine::CarPaintOf(cars[0]);
    // Either no paint at all or paint with no setups counts as unpainted.
    EXPECT_TRUE(!early || early->setups == 0) << "not before 0.8 s";
    // With the 0.3 s before it this makes 0.9 s, just past the 0.8 s delay.
    Wait(0.6);
    Call(Vehicles(), "TestDealerTick");
    std::optional<Engine::CarPaint> paint = Engine::CarPaintOf(cars[0]);
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->setups, 1);
    EXPECT_FALSE(paint->defaultDecals);
    // This is the packed form of 150,20,25, compared with a small tolerance for floating point.
    EXPECT_NEAR(paint->primaryColor, 0.59081, 1e-6);
    EXPECT_EQ(paint->secondaryColor, paint->primaryColor);
    EXPECT_EQ(paint->mask, Engine::CName("body_mask"));
    EXPECT_EQ(paint->excludedComponents, std::vector<Engine::CName>{Engine::CName("window_f")});
    EXPECT_TRUE(paint->paintRims);
    Call(Vehicles(), "TestDealerTick");
    EXPECT_EQ(Engine::CarPaintOf(cars[0])->setups, 1) << "painted once";

    Web("dealer:select", std::string(kPaintable) + "|");
    std::vector<Engine::Handle<Engine::Entity>> factory = PreviewCars();
    ASSERT_EQ(factory.size(), 1u);
    EXPECT_NE(factory[0].Get(), cars[0].Get()) << "the factory colour comes back with a new car";
    // The colour stays in the command because this model takes paint.
    Web("dealer:buy", std::string(kPaintable) + "|bank|150,20,25");
    EXPECT_EQ(Commands(), Lines{std::string("/buycar ") + kPaintable + " bank 150,20,25"});
}

TEST_F(DealerPaint, AModelWithoutCustomizationIsNeverPainted) {
    Enter();
    Web("dealer:select", std::string(kArcher) + "|150,20,25");
    // One second is past the paint delay, so a bare car here cannot be put down to ticking too
    // early.
    Wait(1.0);
    Call(Vehicles(), "TestDealerTick");
    std::vector<Engine::Handle<Engine::Entity>> cars = PreviewCars();
    ASSERT_EQ(cars.size(), 1u);
    // Asking for the paint directly is refused as well, so the check does not rest on the delayed
    // path alone.
    EXPECT_FALSE(Method<bool>(Vehicles(), "TestDealerPaintCar", Engine::String("150,20,25")));
    std::optional<Engine::CarPaint> paint = Engine::CarPaintOf(cars[0]);
    EXPECT_TRUE(!paint || paint->setups == 0);
}

}  // namespace
}  // namespace Cars
