// Every 5 s once the list is in: spent ammunition is reported, what the server did not issue goes,
// counts are cut to one and the equipment follows the keys.
#include "platform/engine/item_records.h"
#include "platform/engine/player_equipment.h"
#include "platform/engine/tweak_db.h"
#include "tests/inventory/inventory_fixture.h"

namespace Inventory {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Starts from an applied item list, changes the player's items behind its back with Gain, Lose or
// the engine's equip call, and lets Step run to the next 5 s tick. The tick must then bring the
// player back to the list, while a fall in ammunition goes to the server instead.
class TickTest : public InventorySuite {
protected:
    void SetUp() override {
        InventorySuite::SetUp();
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Test_Rifle"), {.itemType = "Wea_Rifle", .category = "Weapon", .equipArea = "Weapon"});
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Test_Implant"), {.itemType = "Cyb_Eyes", .category = "Cyberware"});
        // Entries are joined by "~" and hold id, record, count and slot: number 2 is 60 rounds
        // with no slot.
        Full("1|Items.Test_Handgun|1|Weapon:0~2|Ammo.Test_HandgunAmmo|60|~3|Items.Test_Rifle|1|~5|Items.Test_Jacket|1|OuterChest:0"
             "~6|Items.Test_Inhaler|3|");
        ForgetSent();
    }
};

TEST_F(TickTest, SpentAmmunitionIsReportedOnceAndPickedUpAmmunitionGoesAgain) {
    Lose("Ammo.Test_HandgunAmmo", 5);
    Step(4.9);
    EXPECT_THAT(Sent(), IsEmpty());
    Step(0.1);
    EXPECT_THAT(Sent(), ElementsAre("INV|AMMO|2|55"));
    Gain("Ammo.Test_HandgunAmmo", 10);
    Step(5.0);
    // Gaining 10 made 65, and the tick cut it back to the 55 last reported without sending
    // anything.
    EXPECT_EQ(Held("Ammo.Test_HandgunAmmo"), 55);
    Lose("Ammo.Test_HandgunAmmo", 1);
    Step(5.0);
    EXPECT_THAT(Sent(), ElementsAre("INV|AMMO|2|55", "INV|AMMO|2|54"));
}

TEST_F(TickTest, WhatTheServerDidNotIssueGoesAndCountsAreCutToOne) {
    Gain("Items.Test_Junk", 2);
    Gain("Items.Test_Implant", 1);
    ASSERT_EQ(Held("Items.Test_Inhaler"), 3);
    Step(5.0);
    EXPECT_EQ(Held("Items.Test_Junk"), 0);
    // The implant is not on the list either, but its Cyberware category keeps it from removal.
    EXPECT_EQ(Held("Items.Test_Implant"), 1);
    EXPECT_EQ(Held("Items.Test_Inhaler"), 1);
    EXPECT_EQ(Held("Items.Test_Handgun"), 1);
    EXPECT_EQ(Held("Ammo.Test_HandgunAmmo"), 60);
}

TEST_F(TickTest, EquipmentDriftIsCorrected) {
    ASSERT_TRUE(Engine::EquipPlayerItem("OuterChest", 0, {}));
    ASSERT_TRUE(Engine::EquipPlayerItem("Weapon", 2, Engine::TweakDBIdOf("Items.Test_Rifle")));
    Step(5.0);
    EXPECT_TRUE(WornAt("Items.Test_Jacket", "OuterChest", 0));
    EXPECT_FALSE(Worn("Items.Test_Rifle"));
    EXPECT_EQ(Held("Items.Test_Rifle"), 1);
    // Equipment is corrected locally; the server is not told.
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(TickTest, TheTickKeepsGoingAndDoesNothingWithoutAPlayer) {
    Step(5.0);
    Engine::RemoveLocalPlayer();
    Step(5.0);
    player_ = Engine::SpawnLocalPlayer(Engine::EntityID{0x62}, {0, 0, 0, 1});
    // The new player starts without the old one's state, so the arms are set again before the
    // tick.
    SetArms("Items.HolsteredFists");
    Gain("Items.Test_Junk", 1);
    Step(5.0);
    EXPECT_EQ(Held("Items.Test_Junk"), 0);
}

}  // namespace
}  // namespace Inventory
