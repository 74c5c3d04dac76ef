// The bags dropped near the player: each list replaces the bags shown; a new list of issued items
// and a change of interior clear them.
#include "platform/engine/resource_path.h"
#include "platform/engine/world.h"
#include "tests/inventory/inventory_fixture.h"

namespace Inventory {
namespace {

class DropBagsTest : public InventorySuite {};

TEST_F(DropBagsTest, EachListReplacesTheBagsShown) {
    Server("INV|DROPS~7|10|20|1~400|-5|3|0~short|1");
    EXPECT_EQ(Text("TestBags"), "10,20,1|7;-5,3,0|40");
    Server("INV|DROPS~400|-5|3|0~8|1|2|3");
    EXPECT_EQ(Text("TestBags"), "-5,3,0|40;1,2,3|8");
    Server("INV|DROPS");
    EXPECT_EQ(Text("TestBags"), "");
}

TEST_F(DropBagsTest, ABagIsTheDuffelBagProp) {
    Server("INV|DROPS~3|1|1|1");
    size_t bags = 0;
    for (const auto& entity : Engine::WorldEntities()) {
        if (entity->templatePath != Engine::ResourcePathHash("base\\items\\interactive\\accessories\\int_accessories_001__duffel_bag.ent")) continue;
        ++bags;
    }
    EXPECT_EQ(bags, 1u);
}

TEST_F(DropBagsTest, AFullListAndAChangeOfInteriorClearTheBags) {
    Server("INV|DROPS~7|10|20|1");
    Server("INV|FULL~1|Items.Test_Junk|1|");
    EXPECT_EQ(Text("TestBags"), "");
    Server("INV|DROPS~7|10|20|1");
    Run("TestDimension");
    EXPECT_EQ(Text("TestBags"), "");
    Server("INV|DROPS~7|10|20|1");
    EXPECT_EQ(Text("TestBags"), "10,20,1|7");
}

}  // namespace
}  // namespace Inventory
