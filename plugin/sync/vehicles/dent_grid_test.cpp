/*
 * Checks the dent text on plain values, then the whole read on stub cars whose grids are filled
 * through the engine's own setter and writer. The build check outlives a single test, so the
 * fixture resets it on both sides of each one. The refusal cases start from a car that reads well
 * and spoil one condition at a time.
 */
#include "plugin/sync/vehicles/dent_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/engine/address_table.h"
#include "platform/engine/code_stub.h"
#include "plugin/sync/vehicles/effects.h"
#include "plugin/sync/vehicles/test_fixture.h"

namespace Vantorel {
namespace {

class DentGridTest : public Testing::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        // Without this, the result and the log line of an earlier test would stand, and the tests
        // that count log lines would find none.
        ResetDentGridCheck();
    }
    void TearDown() override {
        ResetDentGridCheck();
        VehicleTest::TearDown();
    }
    Engine::Handle<Engine::VehicleObject> Car() { return PlaceCar(2000, {0, 0, 0, 1}); }
    static Engine::Handle<Engine::IScriptable> AsEntity(const Engine::Handle<Engine::VehicleObject>& car) {
        return Engine::Handle<Engine::IScriptable>(car.Get());
    }
    // Dents through the engine's own grid setter, as a crash would.
    static void Dent(const Engine::Handle<Engine::VehicleObject>& car, uint32_t index, float value) {
        auto setter = reinterpret_cast<Engine::DentGridSetterFn>(Engine::ResolveAddress(Engine::kDentGridSetterAddressId));
        ASSERT_NE(setter, nullptr);
        setter(car->deformation, index, value);
    }
};

TEST(DentGridText, EachValueBecomesTwoHexDigitsOfItsShareOf255) {
    // The values near the ends show rounding rather than cutting: 0.0039 * 255 = 0.99 gives 1, and
    // 0.998 * 255 = 254.49 gives 254, "fe".
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "80"},  {1.2f, "ff"}, {-1.0f, "00"}, {0.0f, "00"},      {1.0f, "ff"},
        {0.25f, "40"}, {NAN, "00"},  {INFINITY, "00"}, {0.0039f, "01"}, {0.998f, "fe"},
    };
    for (const Case& c : cases) EXPECT_EQ(DentGridText(std::vector<float>{c.value}), c.text) << c.value;
    EXPECT_EQ(DentGridText(std::vector<float>{0.5f, 1, 0}), "80ff00");
}

TEST_F(DentGridTest, TheOwnCarsGridIsReadInOrderAsSixtyDigits) {
    auto car = Car();
    Dent(car, 0, 0.5f);
    Dent(car, 1, 1.2f);
    Dent(car, 29, 0.25f);
    std::string text = ReadVehicleDentGrid(AsEntity(car));
    ASSERT_EQ(text.size(), 60u);
    EXPECT_EQ(text.substr(0, 4), "80ff");
    // Value i takes the digits at 2 * i. Values 2 to 28 were left alone, which makes 27 * 2 = 54
    // zeros from position 4, and value 29 starts at 58.
    EXPECT_EQ(text.substr(4, 54), std::string(54, '0'));
    EXPECT_EQ(text.substr(58), "40");
    EXPECT_EQ(Count("[vehgrid] this game build matches"), 1);

    // The engine's writer changes all values at once.
    auto writer = reinterpret_cast<Engine::DentGridWriterFn>(Engine::ResolveAddress(Engine::kDentGridWriterAddressId));
    std::vector<float> full(30, 1.0f);
    writer(car->deformation, full.data());
    EXPECT_EQ(ReadVehicleDentGrid(AsEntity(car)), std::string(60, 'f'));
}

TEST_F(DentGridTest, NothingIsReadWhereTheCarOrItsDeformationIsNotAsTheBuildLaysItOut) {
    auto car = Car();
    Dent(car, 0, 1);
    EXPECT_EQ(ReadVehicleDentGrid(AsEntity(car)).substr(0, 2), "ff");

    car->attachState = 0;
    EXPECT_EQ(ReadVehicleDentGrid(AsEntity(car)), "") << "a car not attached to the world";
    // Each condition is put back before the next is spoiled, so every empty answer has a single
    // cause.
    car->attachState = Engine::Entity::kAttached;

    Engine::VehicleDeformation* own = car->deformation;
    own->vehicle = nullptr;
    EXPECT_EQ(ReadVehicleDentGrid(AsEntity(car)), "") << "a deformation of another car";
    own->vehicle = car.Get();
    car->deformation = nullptr;
    EXPECT_EQ(ReadVehicleDentGrid(AsEntity(car)), "") << "no deformation";
    car->deformation = own;

    Engine::Handle<Engine::Entity> walker = Place(3000, {0, 0, 0, 1});
    EXPECT_EQ(ReadVehicleDentGrid(Engine::Handle<Engine::IScriptable>(walker.Get())), "") << "not a car";
    EXPECT_EQ(ReadVehicleDentGrid({}), "") << "no entity";

    // A text that no read returns, so an empty result proves that the thread's call ran and was
    // refused.
    std::string elsewhere = "untouched";
    std::thread([&] { elsewhere = ReadVehicleDentGrid(AsEntity(car)); }).join();
    EXPECT_EQ(elsewhere, "") << "off the game thread";

    UseOptions("veh_grid_read=0\n");
    EXPECT_EQ(ReadVehicleDentGrid(AsEntity(car)), "") << "switched off";
    UseOptions("");
    // A full grid again shows that the car was restored and that the refusals before it left
    // nothing behind.
    EXPECT_EQ(ReadVehicleDentGrid(AsEntity(car)).size(), 60u);
}

TEST_F(DentGridTest, AnotherGameBuildLeavesDentsUnreadWithOneWarning) {
    Engine::BuildBytes writer = Engine::StubLeadingBytes(Engine::kDentGridWriterAddressId);
    // Only the writer's bytes are listed as expected, so the setter fails its check and the
    // warning reads setter 0, writer 1.
    Engine::SetExpectedBuildBytes({{Engine::kDentGridWriterAddressId, {writer.begin(), writer.end()}}});
    auto car = Car();
    Dent(car, 0, 1);
    // Three reads but one warning: the first stores the mismatch, the others return it silently.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(ReadVehicleDentGrid(AsEntity(car)), "");
    EXPECT_EQ(Count("[vehgrid] refused: this game build does not match (grid setter 0, grid writer 1), dents are "
                    "not read"),
              1);
}

}  // namespace
}  // namespace Vantorel
