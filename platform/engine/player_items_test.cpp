// The player's items as the transaction and equipment systems answer the scripts: the records'
// category, equipment area and placement slots, the player's list with his money as one stack,
// quantities, removal by amount, and what he wears.
#include "platform/engine/player_equipment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/engine/array_type.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/item_records.h"
#include "platform/engine/memory.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/player_items.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

// Gives every test a fresh engine, game instance and local player. The helpers go through the
// script call interface instead of calling the C++ functions, so argument types, registration and
// return values are tested along with the logic.
class PlayerItemsTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        ScriptGameInstance game{CurrentGameInstance()};
        ScriptArgument systemOut = Arg(transactions_);
        ScriptArgument gameArgument[] = {Arg(game)};
        ASSERT_TRUE(CallStatic(&ExecuteFunction, "ScriptGameInstance", "GetTransactionSystem", &systemOut, gameArgument));
        // The player is spawned into the instance created above, so this can't move ahead of
        // CreateGameInstance.
        player_ = Handle<Entity>(SpawnLocalPlayer({77}, {}));
        // List keys its map by TweakDBIdText, so the ids that tests expect there are given their
        // names first.
        for (const char* name : {"Items.Jacket_01_basic_01", "Items.StrongArms", "Ammo.HandgunAmmo", "Items.money"}) NameTweakDBId(name);
        // The jacket and the arms get descriptions while the ammunition deliberately gets none: it
        // is the undescribed record in the category test. The arms have two placement slots, so
        // that a lookup stopping at the first one would be noticed.
        DescribeItemRecord(jacket_, {.itemType = "Clo_Coat", .tags = {}, .audioName = "", .category = "Clothing",
                                     .equipArea = "OuterChest", .placementSlots = {"AttachmentSlots.Chest"}});
        DescribeItemRecord(arms_, {.itemType = "Cyb_StrongArms", .tags = {"Cyberware"}, .audioName = "", .category = "Weapon",
                                   .equipArea = "ArmsCW", .placementSlots = {"AttachmentSlots.RightArm", "AttachmentSlots.WeaponRight"}});
    }
    void TearDown() override {
        // Records and entities are cleared while the engine is still running; StopEngine comes
        // last.
        ForgetItemRecords();
        ClearWorldEntities();
        StopEngine();
    }

    // "GiveItem" or "RemoveItem" of the record on the player.
    bool Transact(const char* call, TweakDBID record, int32_t amount) {
        Handle<IScriptable> object(player_);
        ItemID id{record, 0, 0, 0, 0};
        bool done = false;
        ScriptArgument out = Arg(done);
        ScriptArgument arguments[] = {Arg(object), Arg(id), Arg(amount)};
        // Two results are kept apart here: the expectation checks that the script call itself
        // could be made, while the returned flag says whether the transaction changed anything.
        // Tests that expect a refusal look at the flag.
        EXPECT_TRUE(CallMethod(&ExecuteFunction, transactions_.Get(), call, &out, arguments));
        return done;
    }
    bool Give(TweakDBID record, int32_t amount) { return Transact("GiveItem", record, amount); }
    bool Remove(TweakDBID record, int32_t amount) { return Transact("RemoveItem", record, amount); }
    int32_t Quantity(TweakDBID record) {
        Handle<IScriptable> object(player_);
        ItemID id{record, 0, 0, 0, 0};
        // Starts at -1, which no test expects, so an answer that was never written can't pass for
        // an empty stack.
        int32_t quantity = -1;
        ScriptArgument out = Arg(quantity);
        ScriptArgument arguments[] = {Arg(object), Arg(id)};
        EXPECT_TRUE(CallMethod(&ExecuteFunction, transactions_.Get(), "GetItemQuantity", &out, arguments));
        return quantity;
    }
    // The list as "GetItemList" gives it: quantity by record name.
    std::map<std::string, int32_t> List() {
        Handle<IScriptable> object(player_);
        IType* arrayType = TypeSystem::Get().ResolveTypeName("array:handle:gameItemData");
        // The array type is known by name at run time only, so its storage is allocated raw. It
        // must be constructed before the call fills it, then destructed and freed below.
        void* items = AllocateTypeObject(arrayType->Size(), arrayType->Alignment());
        arrayType->Construct(items);
        bool answered = false;
        ScriptArgument out = Arg(answered);
        ScriptArgument arguments[] = {Arg(object), {arrayType, items}};
        EXPECT_TRUE(CallMethod(&ExecuteFunction, transactions_.Get(), "GetItemList", &out, arguments));
        std::map<std::string, int32_t> list;
        auto* array = static_cast<ArrayType*>(arrayType);
        for (uint32_t i = 0; i < ArrayType::Length(items); ++i) {
            Handle<IScriptable> item = *static_cast<Handle<IScriptable>*>(array->At(items, i));
            ItemID id{};
            int32_t quantity = 0;
            ScriptArgument idOut = Arg(id), quantityOut = Arg(quantity);
            EXPECT_TRUE(CallMethod(&ExecuteFunction, item.Get(), "GetID", &idOut, {}));
            EXPECT_TRUE(CallMethod(&ExecuteFunction, item.Get(), "GetQuantity", &quantityOut, {}));
            // Keyed by record, so two stacks of one record would show up as the quantity of the
            // later one, not as their sum.
            list[TweakDBIdText(id.tdbid)] = quantity;
        }
        // Destructing comes before freeing, as the array has to let go of its item handles while
        // its storage still exists.
        arrayType->Destruct(items);
        FreeTypeObject(items);
        return list;
    }
    // Gives an empty handle for an owner without equipment, which is what the test with the other
    // character checks. IsEquipped and InSlot ask for the data anew on each call, so they follow
    // player_ when a test spawns another player.
    Handle<IScriptable> Equipment(const Handle<Entity>& owner) {
        Handle<IScriptable> object(owner), data;
        ScriptArgument out = Arg(data);
        ScriptArgument arguments[] = {Arg(object)};
        EXPECT_TRUE(CallStatic(&ExecuteFunction, "EquipmentSystemPlayerData", "Of", &out, arguments));
        return data;
    }
    bool IsEquipped(TweakDBID record) {
        Handle<IScriptable> data = Equipment(player_);
        ItemID id{record, 0, 0, 0, 0};
        bool equipped = false;
        ScriptArgument out = Arg(equipped);
        ScriptArgument arguments[] = {Arg(id)};
        EXPECT_TRUE(CallMethod(&ExecuteFunction, data.Get(), "IsEquipped", &out, arguments));
        return equipped;
    }
    TweakDBID InSlot(const char* area, int32_t index) {
        Handle<IScriptable> data = Equipment(player_);
        int32_t areaValue = EquipmentAreaValue(area);
        ItemID id{};
        ScriptArgument out = Arg(id);
        // The area is a plain int32_t here, so its argument is built by hand with the enum's
        // script type; the index can use Arg.
        ScriptArgument arguments[] = {{TypeSystem::Get().ResolveTypeName("gamedataEquipmentArea"), &areaValue}, Arg(index)};
        EXPECT_TRUE(CallMethod(&ExecuteFunction, data.Get(), "GetItemInEquipSlot", &out, arguments));
        return id.tdbid;
    }

    // Belongs to the game instance made in SetUp. A test that replaces the instance can't use it,
    // or the helpers built on it, to ask about the new one.
    Handle<IScriptable> transactions_;
    Handle<Entity> player_;
    TweakDBID jacket_ = TweakDBIdOf("Items.Jacket_01_basic_01");
    TweakDBID arms_ = TweakDBIdOf("Items.StrongArms");
    TweakDBID ammo_ = TweakDBIdOf("Ammo.HandgunAmmo");
};

TEST_F(PlayerItemsTest, ARecordTellsItsCategoryAreaAndPlacementSlotsAndAnUndescribedOneNone) {
    const struct {
        TweakDBID record;
        const char* category;
        const char* area;
        const char* slot;
        // Whether the record is expected to list the slot. The second jacket row is the negative
        // case for a described record: same category and area, but a slot that it lacks.
        bool placed;
    } cases[] = {
        {jacket_, "Clothing", "OuterChest", "AttachmentSlots.Chest", true},
        {jacket_, "Clothing", "OuterChest", "AttachmentSlots.RightArm", false},
        {arms_, "Weapon", "ArmsCW", "AttachmentSlots.RightArm", true},
        {arms_, "Weapon", "ArmsCW", "AttachmentSlots.WeaponRight", true},
        {ammo_, "None", "Invalid", "AttachmentSlots.Chest", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TweakDBIdText(c.record) + " " + c.slot);
        TweakDBID record = c.record, slot = TweakDBIdOf(c.slot);
        CName category;
        // The outputs start out wrong on purpose: -1 for the area and the opposite of the expected
        // flag below, so a call that leaves them untouched fails the row.
        int32_t area = -1;
        bool placed = !c.placed;
        ScriptArgument categoryOut = Arg(category), placedOut = Arg(placed);
        ScriptArgument areaOut{TypeSystem::Get().ResolveTypeName("gamedataEquipmentArea"), &area};
        ScriptArgument one[] = {Arg(record)};
        ScriptArgument two[] = {Arg(record), Arg(slot)};
        ASSERT_TRUE(CallStatic(&ExecuteFunction, "gamedataTweakDBInterface", "GetItemCategoryName", &categoryOut, one));
        ASSERT_TRUE(CallStatic(&ExecuteFunction, "gamedataTweakDBInterface", "GetItemEquipArea", &areaOut, one));
        ASSERT_TRUE(CallStatic(&ExecuteFunction, "gamedataTweakDBInterface", "ItemRecordHasPlacementSlot", &placedOut, two));
        EXPECT_EQ(NamePool::Text(category), c.category);
        EXPECT_EQ(area, EquipmentAreaValue(c.area));
        EXPECT_EQ(placed, c.placed);
    }
    // The rows above compute the expected area with this same function, so a wrong numbering could
    // agree with itself there. This fixed number pins it down.
    EXPECT_EQ(EquipmentAreaValue("ArmsCW"), 13);
    EXPECT_EQ(EquipmentAreaValue("Pockets"), 0) << "no area";
}

TEST_F(PlayerItemsTest, ThePlayersListHoldsHisItemsAndMoneyAndRemovalTakesTheAmountAskedFor) {
    SetPlayerMoney(300);
    ASSERT_TRUE(Give(jacket_, 1));
    ASSERT_TRUE(Give(ammo_, 50));
    // Comparing whole maps also catches entries that should not be there. The 300 set through the
    // host function appears as a stack although no item was given for it.
    EXPECT_EQ(List(), (std::map<std::string, int32_t>{{"Items.Jacket_01_basic_01", 1}, {"Ammo.HandgunAmmo", 50}, {"Items.money", 300}}));
    EXPECT_EQ(Quantity(ammo_), 50);
    EXPECT_EQ(Quantity(MoneyItem().tdbid), 300);

    ASSERT_TRUE(Give(MoneyItem().tdbid, 50));
    EXPECT_EQ(Quantity(MoneyItem().tdbid), 350) << "given money joins his money";
    EXPECT_EQ(List().at("Items.money"), 350);
    // The balance goes 350 - 50 = 300, and the removal of 120 below leaves 180. The request for
    // 1000 is then cut to those 180, which still counts as a success because something was taken.
    EXPECT_TRUE(Remove(MoneyItem().tdbid, 50));
    EXPECT_TRUE(Remove(ammo_, 20));
    EXPECT_EQ(Quantity(ammo_), 30);
    EXPECT_TRUE(Remove(MoneyItem().tdbid, 120));
    EXPECT_EQ(Quantity(MoneyItem().tdbid), 180);
    EXPECT_TRUE(Remove(MoneyItem().tdbid, 1000)) << "more than there is takes all";
    EXPECT_EQ(Quantity(MoneyItem().tdbid), 0);
    // With a balance of 0 the amount taken is min(1, 0) = 0, and a removal that takes nothing
    // reports false.
    EXPECT_FALSE(Remove(MoneyItem().tdbid, 1)) << "no money left";
    EXPECT_FALSE(Remove(ammo_, 0)) << "nothing asked for";
    EXPECT_TRUE(Remove(ammo_, 30));
    EXPECT_FALSE(Remove(ammo_, 1)) << "none carried";
    EXPECT_EQ(List(), (std::map<std::string, int32_t>{{"Items.Jacket_01_basic_01", 1}})) << "an empty money stack is no stack";
}

// Follows one balance through the limit: 1000 asked with a share of 300 leaves 700, then 100 is
// below the share and leaves 600. Once the share is back to 0, one call takes the remaining 600.
TEST_F(PlayerItemsTest, AMoneyRemovalTakesNoMoreThanTheShareSetPerCallAndOtherItemsAsAsked) {
    SetPlayerMoney(1000);
    ASSERT_TRUE(Give(ammo_, 50));
    SetMoneyTakenPerRemoval(300);
    // True even though 300 of the 1000 were taken: the flag doesn't promise the full amount, so a
    // script has to compare quantities to learn what is gone.
    EXPECT_TRUE(Remove(MoneyItem().tdbid, 1000));
    EXPECT_EQ(Quantity(MoneyItem().tdbid), 700);
    EXPECT_TRUE(Remove(MoneyItem().tdbid, 100)) << "less than the share";
    EXPECT_EQ(Quantity(MoneyItem().tdbid), 600);
    EXPECT_TRUE(Remove(ammo_, 40)) << "the share is the money's";
    EXPECT_EQ(Quantity(ammo_), 10);
    SetMoneyTakenPerRemoval(0);
    EXPECT_TRUE(Remove(MoneyItem().tdbid, 1000));
    EXPECT_EQ(Quantity(MoneyItem().tdbid), 0) << "no share takes all";
    // Set again just before the instance is replaced, so that the last check proves the limit went
    // away with the old instance and not through the reset to 0 above.
    SetMoneyTakenPerRemoval(300);
    DestroyGameInstance();
    CreateGameInstance();
    SetPlayerMoney(1000);
    // Uses the engine function because it looks up the current instance, while transactions_ still
    // refers to the system of the destroyed one.
    EXPECT_EQ(TakePlayerMoney(1000), 1000) << "a new game takes what is asked";
}

TEST_F(PlayerItemsTest, AnEquippedItemStaysInTheListUntilItLeavesTheInventory) {
    ASSERT_TRUE(Give(jacket_, 2));
    ASSERT_TRUE(EquipPlayerItem("OuterChest", 0, jacket_));
    // The arms were not given beforehand, so equipping has to add one to the inventory; the
    // quantity of 1 below shows it. The jackets were already there and stay at 2.
    ASSERT_TRUE(EquipPlayerItem("ArmsCW", 0, arms_)) << "given one to wear";
    EXPECT_EQ(Quantity(arms_), 1);
    EXPECT_TRUE(IsEquipped(jacket_));
    EXPECT_TRUE(IsEquipped(arms_));
    EXPECT_FALSE(IsEquipped(ammo_));
    EXPECT_EQ(InSlot("OuterChest", 0), jacket_);
    EXPECT_EQ(List(), (std::map<std::string, int32_t>{{"Items.Jacket_01_basic_01", 2}, {"Items.StrongArms", 1}}));

    // Two jackets are carried and one slot wears them by record, so the first removal leaves 1 and
    // the slot filled. The second brings the quantity to 0, which must empty the slot without
    // touching the arms.
    ASSERT_TRUE(Remove(jacket_, 1));
    EXPECT_TRUE(IsEquipped(jacket_)) << "one jacket is left";
    ASSERT_TRUE(Remove(jacket_, 1));
    EXPECT_FALSE(IsEquipped(jacket_));
    EXPECT_EQ(InSlot("OuterChest", 0), TweakDBID{});
    EXPECT_TRUE(IsEquipped(arms_));
}

TEST_F(PlayerItemsTest, WeaponsHaveThreeSlotsOtherAreasOneAndOnlyThePlayerHasEquipment) {
    TweakDBID gun = TweakDBIdOf("Items.Preset_Unity_Default");
    // The last valid index is used while slot 0 stays empty, which shows that weapon slots are
    // filled by index and not from the front.
    EXPECT_TRUE(EquipPlayerItem("Weapon", 2, gun));
    EXPECT_EQ(InSlot("Weapon", 2), gun);
    EXPECT_EQ(InSlot("Weapon", 0), TweakDBID{});
    // Covers an index one past the end for three slots and for one, a negative index, an unknown
    // area name and the "Invalid" area. The slot is read back each time, so the script's getter
    // must cope with the same bad input. The first pair is spelled out because the list's element
    // type is deduced from it.
    for (auto [area, index] : {std::pair{"Weapon", 3}, {"Head", 1}, {"Head", -1}, {"Pockets", 0}, {"Invalid", 0}}) {
        EXPECT_FALSE(EquipPlayerItem(area, index, gun)) << area << " " << index;
        EXPECT_EQ(InSlot(area, index), TweakDBID{}) << area << " " << index;
    }
    // An empty record id is how a slot is cleared.
    EXPECT_TRUE(EquipPlayerItem("Weapon", 2, {})) << "emptied";
    EXPECT_FALSE(IsEquipped(gun));

    Handle<Entity> npc = SpawnFromRecord(TweakDBIdOf("Character.CitizenRichMaleCasual"), {}, {0, 0, 0, 1}, "1000");
    EXPECT_FALSE(Equipment(npc));
    ASSERT_TRUE(EquipPlayerItem("Head", 0, jacket_));
    // Stored in player_ so that the following check asks about the new player and not the one who
    // put the jacket on.
    player_ = Handle<Entity>(SpawnLocalPlayer({78}, {}));
    EXPECT_FALSE(IsEquipped(jacket_)) << "a player entering anew wears nothing";
}

}  // namespace
