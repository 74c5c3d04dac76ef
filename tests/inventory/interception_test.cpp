// The game's equipping, unequipping, dropping, taking apart and using of the player's items once
// the server owns them.
#include "platform/engine/item_actions.h"
#include "platform/engine/item_records.h"
#include "platform/engine/player_equipment.h"
#include "platform/engine/tweak_db.h"
#include "tests/inventory/inventory_fixture.h"

namespace Inventory {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Raises the game's own item requests and checks which pass, which are blocked and which become a
// text to the server. GameEquip, GameUnequip and Engine::RaisePlayerItemAction make the request;
// Held, Worn and WornAt show whether the game carried it out, and Sent shows what the server was
// asked. Once a list is in, a request for an issued stack usually ends in a text with its uid, and
// the game stays as it was until the server answers.
class InterceptionTest : public InventorySuite {
protected:
    void SetUp() override {
        InventorySuite::SetUp();
        for (const char* weapon : {"Items.Test_Rifle", "Items.Test_Shotgun", "Items.Test_Knife"}) {
            Engine::DescribeItemRecord(Engine::TweakDBIdOf(weapon), {.itemType = "Wea_Rifle", .category = "Weapon", .equipArea = "Weapon"});
        }
        // Not the server's: no managed category.
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Test_Implant"), {.itemType = "Cyb_Eyes", .category = "Cyberware",
                                                                               .equipArea = "Head"});
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Test_Burger"), {.itemType = "Con_Edible", .category = "Consumable",
                                                                              .actions = {"Eat"}});
    }
    Engine::TweakDBID Id(const char* record) { return Engine::TweakDBIdOf(record); }
};

TEST_F(InterceptionTest, BeforeTheListIsInEverythingPasses) {
    Gain("Items.Test_Jacket", 1);
    Gain("Items.Test_Junk", 1);
    Gain("Items.Test_Inhaler", 2);
    GameEquip("Items.Test_Jacket", -1);
    EXPECT_TRUE(WornAt("Items.Test_Jacket", "OuterChest", 0));
    GameUnequip("OuterChest", 0);
    EXPECT_FALSE(Worn("Items.Test_Jacket"));
    // The call returns true here, where the drop passes, and also where it is blocked, so the
    // quantity is what tells the two apart.
    EXPECT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kDrop, Id("Items.Test_Junk")));
    EXPECT_EQ(Held("Items.Test_Junk"), 0);
    EXPECT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kConsume, Id("Items.Test_Inhaler")));
    EXPECT_EQ(Held("Items.Test_Inhaler"), 1);
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(InterceptionTest, AnIdThisSystemEquipsPassesOnceAndTheNextRequestGoesToTheServer) {
    Full("1|Items.Test_Handgun|1|Weapon:0");
    EXPECT_TRUE(WornAt("Items.Test_Handgun", "Weapon", 0));
    // Applying the list has used up the one pass for this id, so this request counts as the game's
    // and becomes a text; slot 1 stays empty until the server answers.
    GameEquip("Items.Test_Handgun", 1);
    EXPECT_FALSE(WornAt("Items.Test_Handgun", "Weapon", 1));
    EXPECT_THAT(Sent(), ElementsAre("INV|EQUIP|1|Weapon:1"));
}

TEST_F(InterceptionTest, AnItemNotIssuedIsBlockedWhenManagedAndPassesOtherwise) {
    Full("1|Items.Test_Handgun|1|");
    // Gained after the list is in, since applying it would have taken the jacket away again.
    Gain("Items.Test_Jacket", 1);
    Gain("Items.Test_Implant", 1);
    GameEquip("Items.Test_Jacket", -1);
    GameEquip("Items.Test_Implant", -1);
    EXPECT_FALSE(Worn("Items.Test_Jacket"));
    EXPECT_TRUE(WornAt("Items.Test_Implant", "Head", 0));
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(InterceptionTest, AStackAlreadyInTheAskedKeyAndAmmunitionPassWithoutTheServer) {
    Full("1|Items.Test_Handgun|1|Weapon:2~2|Ammo.Test_HandgunAmmo|30|");
    // Empties the slot in the game while the issued stack still says Weapon:2, so the request
    // below asks for the key the stack already has.
    Engine::EquipPlayerItem("Weapon", 2, {});
    GameEquip("Items.Test_Handgun", 2);
    GameEquip("Ammo.Test_HandgunAmmo", -1);
    EXPECT_TRUE(WornAt("Items.Test_Handgun", "Weapon", 2));
    EXPECT_THAT(Sent(), IsEmpty());
}

struct WeaponCase {
    const char* list;
    int32_t index;
    const char* sent;
};

// WithParamInterface rather than TestWithParam, because the fixture already derives from
// testing::Test.
class WeaponKeyTest : public InterceptionTest, public testing::WithParamInterface<WeaponCase> {};

TEST_P(WeaponKeyTest, AWeaponGoesToTheKeyAskedForOrTheFirstFreeOne) {
    Full(GetParam().list);
    GameEquip("Items.Test_Knife", GetParam().index);
    EXPECT_THAT(Sent(), ElementsAre(GetParam().sent));
    EXPECT_FALSE(Worn("Items.Test_Knife"));
}

// An index of -1 names no key: with 0 to 2 all taken the knife falls back to Weapon:0, with 0 and
// 1 taken it gets Weapon:2. An index of 7 is no weapon key and is treated like -1, so the first
// free one, Weapon:1, is asked for. An index of 0 is kept although the handgun is there.
INSTANTIATE_TEST_SUITE_P(
    Keys, WeaponKeyTest,
    testing::Values(
        WeaponCase{"1|Items.Test_Handgun|1|Weapon:0~2|Items.Test_Rifle|1|Weapon:1~3|Items.Test_Shotgun|1|Weapon:2~4|Items.Test_Knife|1|", -1,
                   "INV|EQUIP|4|Weapon:0"},
        WeaponCase{"1|Items.Test_Handgun|1|Weapon:0~2|Items.Test_Rifle|1|Weapon:1~3|Items.Test_Shotgun|1|~4|Items.Test_Knife|1|", -1,
                   "INV|EQUIP|4|Weapon:2"},
        WeaponCase{"1|Items.Test_Handgun|1|Weapon:0~4|Items.Test_Knife|1|", 7, "INV|EQUIP|4|Weapon:1"},
        WeaponCase{"1|Items.Test_Handgun|1|Weapon:0~4|Items.Test_Knife|1|", 0, "INV|EQUIP|4|Weapon:0"}));

TEST_F(InterceptionTest, UnequippingAnIssuedKeyAsksTheServerAndOtherKeysPass) {
    Full("5|Items.Test_Jacket|1|OuterChest:0");
    Gain("Items.Test_Implant", 1);
    GameEquip("Items.Test_Implant", -1);
    GameUnequip("OuterChest", -1);
    EXPECT_TRUE(WornAt("Items.Test_Jacket", "OuterChest", 0));
    GameUnequip("Head", 0);
    EXPECT_FALSE(Worn("Items.Test_Implant"));
    EXPECT_THAT(Sent(), ElementsAre("INV|UNEQUIP|5"));
}

TEST_F(InterceptionTest, DroppingAndTakingApartAnIssuedStackIsReportedAsADropAndBlocked) {
    Full("7|Items.Test_Junk|1|~8|Ammo.Test_HandgunAmmo|40|");
    EXPECT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kDrop, Id("Ammo.Test_HandgunAmmo")));
    EXPECT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kDisassemble, Id("Items.Test_Junk")));
    EXPECT_EQ(Held("Ammo.Test_HandgunAmmo"), 40);
    EXPECT_EQ(Held("Items.Test_Junk"), 1);
    // Each report carries the whole stack's quantity, 40 and 1, and taking apart has no text of
    // its own.
    EXPECT_THAT(Sent(), ElementsAre("INV|DROP|8|40", "INV|DROP|7|1"));
}

TEST_F(InterceptionTest, TakingApartIsBlockedForAnyItemOnceTheListIsIn) {
    Full("7|Items.Test_Junk|1|");
    Gain("Items.Test_Implant", 1);
    // Neither managed nor issued: equipping it would pass, but taking it apart is still blocked,
    // and with no uid there is nothing to report.
    EXPECT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kDisassemble, Id("Items.Test_Implant")));
    EXPECT_EQ(Held("Items.Test_Implant"), 1);
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(InterceptionTest, EatingWaitsForTheServerAndTheApprovedUseTakesOneUnit) {
    Full("9|Items.Test_Burger|1|");
    EXPECT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kEat, Id("Items.Test_Burger")));
    // A second request while the first waits for its answer is swallowed, so one USE goes out for
    // the two.
    EXPECT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kEat, Id("Items.Test_Burger")));
    EXPECT_EQ(Held("Items.Test_Burger"), 1);
    EXPECT_THAT(Sent(), ElementsAre("INV|USE|9"));
    EXPECT_THAT(Issued(), ElementsAre("9|Items.Test_Burger|1||Eat"));

    // The approval takes the last unit, 1 to 0, and the stack leaves the issued list along with
    // its pending Eat.
    Server("INV|USE|9");
    EXPECT_EQ(Held("Items.Test_Burger"), 0);
    EXPECT_THAT(Issued(), IsEmpty());
}

TEST_F(InterceptionTest, AnItemNotIssuedIsNotUsed) {
    Full("9|Items.Test_Burger|1|");
    Gain("Items.Test_Inhaler", 1);
    EXPECT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kConsume, Id("Items.Test_Inhaler")));
    EXPECT_EQ(Held("Items.Test_Inhaler"), 1);
    EXPECT_THAT(Sent(), IsEmpty());
}

}  // namespace
}  // namespace Inventory
