// The player's items through the game's own script declarations: his list with tags, records'
// areas, categories and placement slots, and the equipment system's answers, as a new
// character's inventory wipe asks them.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/attachment_slots.h"
#include "platform/engine/item_actions.h"
#include "platform/engine/item_records.h"
#include "platform/engine/player_equipment.h"
#include "platform/engine/player_items.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/tweak_db.h"
#include "platform/scriptvm/game_api_test.h"

namespace ScriptVM {
namespace {

// Notes each stack with what the wipe weighs, then takes all money in rounds.
const char* kWipeScript = R"~(
module Test.Wipe

public static native func Note(text: String);

public func Survey() {
  let game = GetGameInstance();
  let player = GetPlayer(game);
  let transactions = GameInstance.GetTransactionSystem(game);
  let equipment = EquipmentSystem.GetInstance(player);
  let items: array<ref<gameItemData>>;
  transactions.GetItemList(player, items);
  for item in items {
    let record = ItemID.GetTDBID(item.GetID());
    let area = TweakDBInterface.GetItemEquipArea(record);
    let cyberware = StrEndsWith(EnumValueName(area), "CW") || StrBeginsWith(NameToString(TweakDBInterface.GetItemTypeName(record)), "Cyb_");
    Note(TDBID.ToStringDEBUG(record) + " x" + IntToString(item.GetQuantity()) + " " + NameToString(TweakDBInterface.GetItemCategoryName(record))
      + (item.HasTag(n"Quest") ? " quest" : "") + (cyberware ? " cyberware" : "")
      + (equipment.IsEquipped(player, item.GetID()) ? " equipped" : "")
      + (TweakDBInterface.ItemRecordHasPlacementSlot(record, t"AttachmentSlots.RightArm") ? " arm" : ""));
  }
  Note("outfit " + TDBID.ToStringDEBUG(ItemID.GetTDBID(equipment.GetItemInEquipSlot(player, gamedataEquipmentArea.OuterChest, 0))));
}

public func EnumValueName(area: gamedataEquipmentArea) -> String {
  if Equals(area, gamedataEquipmentArea.ArmsCW) {
    return "ArmsCW";
  }
  return Equals(area, gamedataEquipmentArea.OuterChest) ? "OuterChest" : "other";
}

public func TakeMoney() {
  let game = GetGameInstance();
  let player = GetPlayer(game);
  let transactions = GameInstance.GetTransactionSystem(game);
  let rounds = 0;
  while transactions.GetItemQuantity(player, MarketSystem.Money()) > 0 && rounds < 20 {
    transactions.RemoveItem(player, MarketSystem.Money(), transactions.GetItemQuantity(player, MarketSystem.Money()));
    rounds += 1;
  }
  Note("money " + IntToString(transactions.GetItemQuantity(player, MarketSystem.Money())) + " after " + IntToString(rounds));
}
)~";

// Each test gets the wipe script and a fresh local player; the item records it describes are
// dropped again afterwards.
class EquipmentSystemScripts : public Testing::GameApiTest {
protected:
    void SetUp() override {
        StartWith("r6/scripts/wipe.reds", kWipeScript);
        // A fatal assertion inside a called function returns from that function alone, so without
        // this check SetUp would go on to spawn a player after a failed start.
        ASSERT_FALSE(HasFatalFailure());
        Engine::SpawnLocalPlayer({77}, {});
    }
    void TearDown() override {
        Engine::ForgetItemRecords();
        GameApiTest::TearDown();
    }
};

// Gives the player items that differ in one trait after another, lets Survey write a line for each
// stack, then lets TakeMoney empty the purse. Whatever the script reads wrongly shows up as a
// changed note.
TEST_F(EquipmentSystemScripts, TheWipeSeesEachStacksTagsAreaCategoryAndEquipmentAndTakesAllMoney) {
    using Engine::TweakDBIdOf;
    // The survey's notes identify records by name, so the names are made known first. Items.money
    // gets a name but no described record, which is why its category is expected as "None".
    for (const char* name : {"Items.Jacket", "Items.StrongArms", "Items.QuestShard", "Items.Shirt", "Items.money"}) Engine::NameTweakDBId(name);
    // OuterChest is the area that Survey asks about in its closing "outfit" note, so the jacket
    // has to show up twice: as a stack and as the outfit.
    Engine::DescribeItemRecord(TweakDBIdOf("Items.Jacket"), {.itemType = "Clo_Coat", .tags = {}, .audioName = "", .category = "Clothing",
                                                             .equipArea = "OuterChest", .placementSlots = {}});
    // Same category as the jacket but another area, so only what is worn tells the two apart in
    // the notes.
    Engine::DescribeItemRecord(TweakDBIdOf("Items.Shirt"), {.itemType = "Clo_Shirt", .tags = {}, .audioName = "", .category = "Clothing",
                                                            .equipArea = "InnerChest", .placementSlots = {}});
    // Meets both of the script's signs of cyberware: the area's name ends in "CW" and the type's
    // name begins with "Cyb_". It is also the one record with the right arm's placement slot,
    // hence the only note ending in "arm".
    Engine::DescribeItemRecord(TweakDBIdOf("Items.StrongArms"), {.itemType = "Cyb_StrongArms", .tags = {}, .audioName = "", .category = "Weapon",
                                                                 .equipArea = "ArmsCW", .placementSlots = {"AttachmentSlots.RightArm"}});
    // The tag on the record has to come back through the item's own HasTag, which is what puts
    // "quest" in the note.
    Engine::DescribeItemRecord(TweakDBIdOf("Items.QuestShard"), {.itemType = "Gen_Readable", .tags = {"Quest"}, .audioName = "", .category = "General",
                                                                 .equipArea = "", .placementSlots = {}});
    // Nothing was added to the inventory beforehand: equipping is also what makes the player own
    // the item, one of each.
    ASSERT_TRUE(Engine::EquipPlayerItem("OuterChest", 0, TweakDBIdOf("Items.Jacket")));
    ASSERT_TRUE(Engine::EquipPlayerItem("ArmsCW", 0, TweakDBIdOf("Items.StrongArms")));
    ASSERT_TRUE(Engine::EquipPlayerItem("InnerChest", 0, TweakDBIdOf("Items.Shirt")));
    ASSERT_TRUE(Engine::EquipPlayerItem("InnerChest", 0, {}));  // the shirt is carried, not worn
    // Head serves only as a way into the inventory, since the shard's record names no area.
    // Emptying the place right away leaves one shard carried and none equipped.
    ASSERT_TRUE(Engine::EquipPlayerItem("Head", 0, TweakDBIdOf("Items.QuestShard")));
    ASSERT_TRUE(Engine::EquipPlayerItem("Head", 0, {}));
    // Money is listed as a stack like the others, so the survey has five stacks to note.
    Engine::SetPlayerMoney(45000);

    // The survey goes first, while the money is still there to be listed.
    ASSERT_TRUE(CallVoid("Test.Wipe.Survey"));
    ASSERT_TRUE(CallVoid("Test.Wipe.TakeMoney"));
    std::vector<std::string> notes = Notes();
    // The last two notes, the outfit and the money, have a fixed place and stay out of the sort.
    // Capitals sort before small letters, so "Items.StrongArms" comes ahead of "Items.money".
    std::sort(notes.begin(), notes.end() - 2);  // the list's order is the engine's
    // Traits follow the name in the order the script appends them: quest, cyberware, equipped,
    // arm. "after 1" means that one removal took the full 45000; had the quantity never dropped,
    // the loop would have stopped at its limit with "after 20".
    EXPECT_EQ(notes, (std::vector<std::string>{"Items.Jacket x1 Clothing equipped", "Items.QuestShard x1 General quest",
                                               "Items.Shirt x1 Clothing", "Items.StrongArms x1 Weapon cyberware equipped arm",
                                               "Items.money x45000 None", "outfit Items.Jacket", "money 0 after 1"}));
    EXPECT_EQ(Errors(), "");
}

// A wrap of the player data's request methods and of an item action, as a game-side script adds
// them: each notes what it saw and lets the game's body run unless told to hold it.
const char* kRequestScript = R"~(
module Test.Requests

public static native func Note(text: String);

@wrapMethod(EquipmentSystemPlayerData)
protected func OnEquipRequest(request: ref<EquipRequest>) {
  Note("equip " + TDBID.ToStringDEBUG(ItemID.GetTDBID(request.itemID)) + " at " + IntToString(request.slotIndex));
  wrappedMethod(request);
}

@wrapMethod(EquipmentSystemPlayerData)
protected func OnUnequipRequest(request: ref<UnequipRequest>) {
  Note("unequip " + IntToString(EnumInt(request.areaType)) + " at " + IntToString(request.slotIndex));
  wrappedMethod(request);
}

@wrapMethod(ItemActionsHelper)
public static func EatItem(executor: wref<GameObject>, itemID: ItemID, fromInventory: Bool) {
  Note("eat " + TDBID.ToStringDEBUG(ItemID.GetTDBID(itemID)));
  wrappedMethod(executor, itemID, fromInventory);
}

public func Queue(record: String, index: Int32) {
  let player = GetPlayer(GetGameInstance());
  let request = new EquipRequest();
  request.owner = player;
  request.itemID = ItemID.FromTDBID(TDBID.Create(record));
  request.slotIndex = index;
  EquipmentSystem.GetInstance(player).QueueRequest(request);
}

public func QueueUnequip(index: Int32) {
  let player = GetPlayer(GetGameInstance());
  let request = new UnequipRequest();
  request.owner = player;
  request.areaType = gamedataEquipmentArea.Weapon;
  request.slotIndex = index;
  EquipmentSystem.GetInstance(player).QueueRequest(request);
}

public func Slot(index: Int32) -> String {
  let player = GetPlayer(GetGameInstance());
  return TDBID.ToStringDEBUG(ItemID.GetTDBID(EquipmentSystem.GetInstance(player).GetItemInEquipSlot(player, gamedataEquipmentArea.Weapon, index)));
}

public func ArmsBack() -> Bool {
  let player = GetPlayer(GetGameInstance()) as PlayerPuppet;
  EquipmentSystemPlayerData.UpdateArmSlot(player, ItemID.FromTDBID(t"Items.w_melee_004__fists_a"), false);
  let transactions = GameInstance.GetTransactionSystem(GetGameInstance());
  return !transactions.IsSlotEmpty(player, t"AttachmentSlots.RightArm") && !transactions.IsSlotSpawning(player, t"AttachmentSlots.RightArm");
}
)~";

// The wraps installed here write their note before the game's body runs, so a test can tell a
// request that never arrived from one that arrived and changed nothing.
class EquipmentRequestScripts : public Testing::GameApiTest {
protected:
    void SetUp() override {
        StartWith("r6/scripts/requests.reds", kRequestScript);
        ASSERT_FALSE(HasFatalFailure());
        Engine::SpawnLocalPlayer({78}, {});
        // Notes and slot answers are compared as text, so the records need their names.
        for (const char* name : {"Items.Test_Handgun", "Items.Test_Inhaler", "Items.HolsteredFists"}) Engine::NameTweakDBId(name);
        Engine::DescribeTestItemRecords();
    }
    void TearDown() override {
        Engine::ForgetItemRecords();
        GameApiTest::TearDown();
    }
    // Asks the script what the weapon area holds at an index. The check is an EXPECT because a
    // fatal assertion cannot be used in a function that returns a value; after a failed call the
    // caller still gets a text to compare.
    std::string Slot(int32_t index) {
        Engine::String text;
        EXPECT_TRUE(CallGlobal("Test.Requests.Slot", text, index));
        return text;
    }
};

// Sends the same handgun twice, first while it is not carried and then while it is, and takes it
// off again at the end.
TEST_F(EquipmentRequestScripts, QueuedRequestsReachThePlayerDataByNameAndEquipWhatIsCarried) {
    ASSERT_TRUE(CallVoid("Test.Requests.Queue", Engine::String("Items.Test_Handgun"), 1));
    // A zero record prints in this bracketed form. The request did arrive, as the first note below
    // shows, but an item the player does not carry is not equipped.
    EXPECT_EQ(Slot(1), "<TDBID:00000000:00>") << "nothing carried, nothing worn";
    Engine::AddCarriedItem(*Engine::LocalPlayer().Get(), Engine::TweakDBIdOf("Items.Test_Handgun"), 1);
    ASSERT_TRUE(CallVoid("Test.Requests.Queue", Engine::String("Items.Test_Handgun"), 7));
    // The request asked for index 7 and the weapon lands at 0.
    EXPECT_EQ(Slot(0), "Items.Test_Handgun") << "an index the area lacks takes its first empty slot";
    ASSERT_TRUE(CallVoid("Test.Requests.QueueUnequip", 0));
    EXPECT_EQ(Slot(0), "<TDBID:00000000:00>");
    // The second note says 7, not 0, because the wrap reports the index as requested, before the
    // game's body picks the place. The 1 after "unequip" is the number of the Weapon area.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"equip Items.Test_Handgun at 1", "equip Items.Test_Handgun at 7", "unequip 1 at 0"}));
    EXPECT_EQ(Errors(), "");
}

// Starts from the engine's side instead of a script call, so a note proves that the action went
// through the wrapped script function.
TEST_F(EquipmentRequestScripts, TheGamesItemActionsRunTheScriptsFunctionsByName) {
    Engine::AddCarriedItem(*Engine::LocalPlayer().Get(), Engine::TweakDBIdOf("Items.Test_Inhaler"), 2);
    ASSERT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kEat, Engine::TweakDBIdOf("Items.Test_Inhaler")));
    ASSERT_TRUE(Engine::RaisePlayerItemAction(Engine::ItemAction::kDisassemble, Engine::TweakDBIdOf("Items.Test_Inhaler"), 1));
    // Disassembling leaves no note because the script wraps EatItem alone.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"eat Items.Test_Inhaler"}));
    // Two were carried; eating used one and disassembling the other, so no stack may remain.
    EXPECT_TRUE(Engine::CarriedItems(*Engine::LocalPlayer().Get()).empty());
    EXPECT_EQ(Errors(), "");
}

// ArmsBack answers true only when the right arm's slot is filled and has finished spawning.
TEST_F(EquipmentRequestScripts, TheArmSlotUpdateGivesTheFistsArmsUnlessTheGameIgnoresIt) {
    // The ignored update has to be tried first: once the arms are in the slot, an update without
    // effect would look the same as one that worked.
    Engine::SetArmSlotUpdateIgnored(true);
    // Starts as the opposite of the expected answer, so a call that wrote nothing would be
    // noticed. The second call starts from false for the same reason.
    bool back = true;
    ASSERT_TRUE(CallGlobal("Test.Requests.ArmsBack", back));
    EXPECT_FALSE(back);
    Engine::SetArmSlotUpdateIgnored(false);
    ASSERT_TRUE(CallGlobal("Test.Requests.ArmsBack", back));
    EXPECT_TRUE(back);
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptVM
