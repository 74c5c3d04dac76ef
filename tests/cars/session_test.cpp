// The car list and the catalog as the server sends them, with the names they give the screens.
#include "tests/cars/cars_fixture.h"

namespace Cars {
namespace {

// Sends the vehicle system list and catalog packets as the server would, then reads back how many
// cars it holds and what it calls them. Packets join records with a tilde and a record's fields
// with a bar.
class CarsSession : public CarsSuite {
protected:
    Object Vehicles() { return System("Vantorel.Vehicles.VantorelVehicleSystem"); }
    std::string Name(const std::string& record) {
        return Method<Engine::String>(Vehicles(), "CarName", Engine::String(record)).c_str();
    }
};

// Car 7 has six fields and car 8 has eight, and both count; car 9 has only four and is skipped,
// giving 2. No command may go back to the server.
TEST_F(CarsSession, TheListReplacesTheCarsAndSkipsShortRecords) {
    Packet("VEH|LIST~7|Vehicle.v_sport2_quadra_type66_player|NC-1|out|1|0~8|Vehicle.v_x|NC-2|garage|0|1 500|150,20,25|1~9|cut|x|y");
    EXPECT_EQ(Method<int32_t>(Vehicles(), "TestCarCount"), 2);
    Packet("VEH|LIST~8|Vehicle.v_x|NC-2|impound|0|2000");
    EXPECT_EQ(Method<int32_t>(Vehicles(), "TestCarCount"), 1) << "a car gone from the list is forgotten";
    EXPECT_EQ(Commands(), Lines{});
}

TEST_F(CarsSession, CarNamesComeFromTheCatalogElseTheBareRecord) {
    // The second entry has only two fields, and the good one before it must still be taken.
    Packet("VEH|CAT~Vehicle.v_sport2_quadra_type66_player|Quadra Type-66|95000|sport~short|x");
    EXPECT_EQ(Name("Vehicle.v_sport2_quadra_type66_player"), "Quadra Type-66");
    EXPECT_EQ(Name("Vehicle.v_standard2_makigai_maimai_player"), "standard2_makigai_maimai");
}

}  // namespace
}  // namespace Cars
