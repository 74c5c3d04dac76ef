// The ratings of the dealer's card and the paint of cars: the colour packed into one number, and
// the body painted only for models that take paint.
#include "platform/engine/vehicle_paint.h"
#include "tests/cars/dealer_fixture.h"

namespace Cars {
namespace {

class DealerPaint : public DealerSuite {};

TEST_F(DealerPaint, RatingsFollowTheRecordsDataAndStandInForWhatIsMissing) {
    struct Case {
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
    struct Case {
        const char* color;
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

TEST_F(DealerPaint, AModelWithoutCustomizationIsNeverPainted) {
    PageReady(true);
    Enter();
    Web("dealer:select", std::string(kArcher) + "|150,20,25");
    Wait(1.0);
    Call(Vehicles(), "TestDealerTick");
    std::vector<Engine::Handle<Engine::Entity>> cars = PreviewCars();
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_FALSE(Method<bool>(Vehicles(), "TestDealerPaintCar", Engine::String("150,20,25")));
    std::optional<Engine::CarPaint> paint = Engine::CarPaintOf(cars[0]);
    EXPECT_TRUE(!paint || paint->setups == 0);
}

}  // namespace
}  // namespace Cars
