// The issued list put into the game: managed items go (unequipped first), body, quest and fists
// items and money stay, unknown records are skipped, slotted stacks are worn.
#include "platform/engine/item_records.h"
#include "platform/engine/player_equipment.h"
#include "platform/engine/player_items.h"
#include "platform/engine/tweak_db.h"
#include "tests/inventory/inventory_fixture.h"

namespace Inventory {
namespace {

using testing::Contains;
using testing::ElementsAre;

// Sets up what the player has, lets a FULL text come in and checks the game a second later. Gain
// and the engine's equip calls make the state before the list, Full or Server with Step brings the
// list in, Held, Worn and WornAt tell what the game has, and Issued, Ready and Logs tell what the
// scripts made of the list. The two sides can differ: a stack may be issued with a key that the
// game does not wear.
class ApplyTest : public InventorySuite {
protected:
    void SetUp() override {
        // The base goes first: it forgets all item records, so records described before it would
        // be lost.
        InventorySuite::SetUp();
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Test_Keycard"), {.itemType = "Gen_Keycard", .tags = {"Quest"}, .category = "General"});
        // Cyberware by category, yet expected to go: the category alone does not decide what
        // stays.
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Test_Mantis"),
                                   {.itemType = "Cyb_MantisBlades", .category = "Cyberware", .equipArea = "ArmsCW"});
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Test_Underwear"), {.itemType = "Clo_Underwear", .category = "Clothing",
                                                                                  .equipArea = "UnderwearBottom"});
    }
};

TEST_F(ApplyTest, TheListGoesInASecondAfterItCame) {
    Gain("Items.Test_Junk", 2);
    Server("INV|FULL~1|Items.Test_Handgun|1|Weapon:1");
    // 18 frames of 50 ms, two short of the second the list waits.
    Step(0.9);
    EXPECT_FALSE(Ready());
    EXPECT_EQ(Held("Items.Test_Junk"), 2);
    EXPECT_EQ(Held("Items.Test_Handgun"), 0);
    Step(0.1);
    EXPECT_TRUE(Ready());
    EXPECT_EQ(Held("Items.Test_Junk"), 0);
    EXPECT_EQ(Held("Items.Test_Handgun"), 1);
    EXPECT_TRUE(WornAt("Items.Test_Handgun", "Weapon", 1));
}

TEST_F(ApplyTest, ManagedItemsGoFromEverySlotWhileBodyQuestAndMoneyStay) {
    Gain("Items.Test_Junk", 3);
    ASSERT_TRUE(Engine::EquipPlayerItem("OuterChest", 0, Engine::TweakDBIdOf("Items.Test_Jacket")));
    ASSERT_TRUE(Engine::EquipPlayerItem("Weapon", 0, Engine::TweakDBIdOf("Items.Test_Handgun")));
    // The same record in a second slot: emptying just the first one found would leave it worn
    // here.
    ASSERT_TRUE(Engine::EquipPlayerItem("Weapon", 2, Engine::TweakDBIdOf("Items.Test_Handgun")));
    ASSERT_TRUE(Engine::EquipPlayerItem("ArmsCW", 0, Engine::TweakDBIdOf("Items.Test_Mantis")));
    ASSERT_TRUE(Engine::EquipPlayerItem("UnderwearBottom", 0, Engine::TweakDBIdOf("Items.Test_Underwear")));
    Gain("Items.Test_Keycard", 1);
    Gain("Items.w_melee_004__fists_a", 1);
    Engine::SetPlayerMoney(250);

    Full("2|Ammo.Test_HandgunAmmo|60|");

    for (const char* gone : {"Items.Test_Junk", "Items.Test_Jacket", "Items.Test_Handgun", "Items.Test_Mantis"}) {
        EXPECT_EQ(Held(gone), 0) << gone;
        EXPECT_FALSE(Worn(gone)) << gone;
    }
    EXPECT_FALSE(WornAt("Items.Test_Handgun", "Weapon", 0));
    EXPECT_FALSE(WornAt("Items.Test_Handgun", "Weapon", 2));
    EXPECT_EQ(Held("Items.Test_Keycard"), 1);
    EXPECT_EQ(Held("Items.w_melee_004__fists_a"), 1);
    EXPECT_EQ(Held("Items.Test_Underwear"), 1);
    EXPECT_TRUE(Worn("Items.Test_Underwear"));
    EXPECT_EQ(Engine::PlayerMoney(), 250);
    EXPECT_EQ(Held("Ammo.Test_HandgunAmmo"), 60);
    EXPECT_THAT(Logs(), Contains("removed Items.Test_Jacket (area 4, type Clo_OuterChest)"));
    // Counts records, not units or slots: the three junk count once and so does the handgun from
    // two slots, which with the jacket and the mantis makes 4.
    EXPECT_THAT(Logs(), Contains("applied: removed 4, given 1"));
}

TEST_F(ApplyTest, UnknownRecordsAreLoggedAndSkipped) {
    Full("1|Items.Not_There|1|~2|Items.Test_Jacket|1|OuterChest:0");
    EXPECT_THAT(Logs(), Contains("unknown item Items.Not_There, skipped"));
    // The skipped uid 1 is kept out of the issued list as well; the empty last field is the
    // pending use.
    EXPECT_THAT(Issued(), ElementsAre("2|Items.Test_Jacket|1|OuterChest:0|"));
    EXPECT_TRUE(WornAt("Items.Test_Jacket", "OuterChest", 0));
    EXPECT_THAT(Logs(), Contains("applied: removed 0, given 1"));
}

TEST_F(ApplyTest, KeysWithoutAGameAreaAreNotWornInTheGame) {
    Full("3|Items.Test_Jacket|1|Vest:0");
    EXPECT_EQ(Held("Items.Test_Jacket"), 1);
    EXPECT_FALSE(Worn("Items.Test_Jacket"));
}

TEST_F(ApplyTest, ALaterListReplacesTheEarlierAndOnlyTheLatestPendingListGoesIn) {
    Full("1|Items.Test_Handgun|1|Weapon:0~2|Items.Test_Junk|1|");
    Server("INV|FULL~5|Items.Test_Inhaler|1|");
    Step(0.5);
    Server("INV|FULL~6|Items.Test_Jacket|1|");
    // List 5 would have been due halfway through this step; list 6 is due at its end, since a new
    // list starts the second anew.
    Step(1.0);
    EXPECT_THAT(Issued(), ElementsAre("6|Items.Test_Jacket|1||"));
    EXPECT_EQ(Held("Items.Test_Handgun"), 0);
    EXPECT_EQ(Held("Items.Test_Inhaler"), 0);
    EXPECT_EQ(Held("Items.Test_Jacket"), 1);
}

TEST_F(ApplyTest, WithoutAPlayerNothingIsApplied) {
    Engine::RemoveLocalPlayer();
    Server("INV|FULL~1|Items.Test_Jacket|1|");
    Step(1.0);
    // Ready and Issued ask the scripts, so they can be read with no player in the world.
    EXPECT_FALSE(Ready());
    EXPECT_TRUE(Issued().empty());
}

}  // namespace
}  // namespace Inventory
