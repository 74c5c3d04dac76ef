// The server's answers about single stacks.
#include "platform/engine/item_actions.h"
#include "platform/engine/item_records.h"
#include "platform/engine/tweak_db.h"
#include "tests/inventory/inventory_fixture.h"

namespace Inventory {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

class RepliesTest : public InventorySuite {
protected:
    void SetUp() override {
        InventorySuite::SetUp();
        Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Test_Rifle"), {.itemType = "Wea_Rifle", .category = "Weapon", .equipArea = "Weapon"});
        // Five stacks, with 1 and 5 worn. The tests below rely on these uids, quantities and slot
        // keys.
        Full("1|Items.Test_Handgun|1|Weapon:0~2|Ammo.Test_HandgunAmmo|60|~3|Items.Test_Rifle|1|~5|Items.Test_Jacket|1|OuterChest:0"
             "~6|Items.Test_Inhaler|1|");
        // Drops what the setup itself sent, so that a test sees just the requests its own lines
        // cause.
        ForgetSent();
    }
};

// Stack 2 grows from 60 to 70. Stack 11 is new, its unreadable quantity x counts as 1, and its
// slot stays empty.
TEST_F(RepliesTest, AddGrowsAKnownStackAndMakesANewOneWithoutASlot) {
    Server("INV|ADD|2|Ammo.Test_HandgunAmmo|10");
    Server("INV|ADD|11|Items.Test_Junk|x");
    EXPECT_EQ(Held("Ammo.Test_HandgunAmmo"), 70);
    EXPECT_EQ(Held("Items.Test_Junk"), 1);
    EXPECT_THAT(Issued(), Contains("2|Ammo.Test_HandgunAmmo|70||"));
    EXPECT_THAT(Issued(), Contains("11|Items.Test_Junk|1||"));
}

// Weapon:0 belongs to the handgun at first. A key has one holder, so the handgun's record must
// lose it when the rifle gets it.
TEST_F(RepliesTest, EquipMovesTheKeyFromItsHolderToTheStack) {
    Server("INV|EQUIP|3|Weapon:0");
    EXPECT_TRUE(WornAt("Items.Test_Rifle", "Weapon", 0));
    EXPECT_THAT(Issued(), Contains("1|Items.Test_Handgun|1||"));
    EXPECT_THAT(Issued(), Contains("3|Items.Test_Rifle|1|Weapon:0|"));
    // The change came from the server; sending it back as a request of the player would start a
    // loop.
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(RepliesTest, UnequipTakesTheStackOffAndClearsItsKey) {
    Server("INV|UNEQUIP|5");
    EXPECT_FALSE(Worn("Items.Test_Jacket"));
    EXPECT_EQ(Held("Items.Test_Jacket"), 1);
    EXPECT_THAT(Issued(), Contains("5|Items.Test_Jacket|1||"));
    EXPECT_THAT(Sent(), IsEmpty());
}

// Stack 2 falls from 60 to 45 and stays. The jacket falls from 1 to 0, so it leaves both the body
// and the list, and four of the five stacks remain.
TEST_F(RepliesTest, RemoveTakesTheQuantityAwayAndTheStackGoesAtZero) {
    Server("INV|REMOVE|2|15");
    Server("INV|REMOVE|5|1");
    EXPECT_EQ(Held("Ammo.Test_HandgunAmmo"), 45);
    EXPECT_THAT(Issued(), Contains("2|Ammo.Test_HandgunAmmo|45||"));
    EXPECT_EQ(Held("Items.Test_Jacket"), 0);
    EXPECT_FALSE(Worn("Items.Test_Jacket"));
    EXPECT_EQ(Issued().size(), 4u);
}

TEST_F(RepliesTest, RepliesForUnknownStacksChangeNothing) {
    const std::vector<std::string> before = Issued();
    // Covers uids that no stack has, a uid that is not a number, and lines that end before their
    // uid.
    for (const char* line : {"INV|EQUIP|99|Weapon:0", "INV|UNEQUIP|99", "INV|REMOVE|99|1", "INV|USE|99", "INV|EQUIP|x|Weapon:0",
                             "INV|REMOVE|", "INV|USE"}) {
        Server(line);
    }
    EXPECT_EQ(Issued(), before);
    EXPECT_TRUE(WornAt("Items.Test_Handgun", "Weapon", 0));
    EXPECT_EQ(Held("Ammo.Test_HandgunAmmo"), 60);
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(RepliesTest, ARefusalIsLoggedAndClearsTheWaitingUse) {
    // This leaves a use of stack 6 waiting for its answer. While it waits, another use of the
    // stack would send nothing.
    ASSERT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kConsume, Engine::TweakDBIdOf("Items.Test_Inhaler")));
    ASSERT_THAT(Sent(), ElementsAre("INV|USE|6"));
    Server("INV|DENY|6|Нельзя|сейчас");
    EXPECT_THAT(Logs(), Contains("denied 6: Нельзя|сейчас"));
    // The last field is empty again, where a waiting use would show Consume.
    EXPECT_THAT(Issued(), Contains("6|Items.Test_Inhaler|1||"));
    // The repeated request proves that the refusal ended the wait.
    ASSERT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kConsume, Engine::TweakDBIdOf("Items.Test_Inhaler")));
    EXPECT_THAT(Sent(), ElementsAre("INV|USE|6", "INV|USE|6"));
}

}  // namespace
}  // namespace Inventory
