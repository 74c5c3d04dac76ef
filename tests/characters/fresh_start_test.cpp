// The fresh start of a chosen character: the base save's items wiped except what the game and the
// body need and the clothes worn, all money gone, and a fresh character's progression.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/item_records.h"
#include "platform/engine/player_equipment.h"
#include "platform/engine/player_items.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/tweak_db.h"
#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

// One row of the wipe's table: a record, the facts that the engine is told about it, how the
// player gets it, and whether it must survive the wipe. A worn row needs an equipArea in its
// facts, since the test equips it there.
struct Stack {
    const char* record;
    Engine::ItemRecordFacts facts;
    bool worn;
    // The expected result only; the scripts never see it.
    bool kept;
};

class FreshStart : public CharacterSuite {
protected:
    void TearDown() override {
        // Each test describes its own records, so they are forgotten here, before the base class
        // takes the session down.
        Engine::ForgetItemRecords();
        CharacterSuite::TearDown();
    }
    // The records the player carries when the stage is left.
    std::vector<std::string> Carried() {
        // One entry per stack with its amount ignored, so a stack that was only reduced would
        // still count as kept.
        std::vector<std::string> records;
        for (const auto& [record, amount] : Engine::CarriedItems(*Engine::LocalPlayer().Get())) {
            records.push_back(Engine::TweakDBIdText(record));
        }
        // Sorted like the expected names, so that the inventory's own order does not matter.
        std::sort(records.begin(), records.end());
        return records;
    }
    // Only the lines logged since the last ForgetCalls, in order. The tag "[inv] " is 6 characters
    // long, hence substr(6).
    std::vector<std::string> InventoryLogs() {
        std::vector<std::string> lines;
        for (const auto& line : Bundle().FirstArguments("NetworkGameSystem.Log")) {
            const std::string text = line.get<std::string>();
            if (text.starts_with("[inv] ")) lines.push_back(text.substr(6));
        }
        return lines;
    }
};

TEST_F(FreshStart, TheWipeKeepsWhatTheGameAndTheBodyNeedAndTheWornClothesAndTakesAllMoney) {
    // Some rows differ in just what decides. The third fists row has no tags, so tags cannot be
    // what keeps it. Bra, Briefs and Shirt are all clothing not worn, but only the underwear areas
    // are kept. Jacket and Pistol are both worn, yet only the clothing stays.
    const Stack stacks[] = {
        {"Items.QuestShard", {.itemType = "Gen_Readable", .tags = {"Quest"}, .category = "General"}, false, true},
        {"Items.Holo", {.itemType = "Gen_Misc", .tags = {"UnequipBlocked"}, .category = "General"}, false, true},
        {"Items.FistsTagged", {.itemType = "Wea_Fists", .tags = {"Fists"}, .category = "Weapon"}, false, true},
        {"Items.BaseFists", {.itemType = "Wea_Fists", .tags = {"base_fists"}, .category = "Weapon"}, false, true},
        {"Items.w_melee_004__fists_a", {.itemType = "Wea_Fists", .category = "Weapon"}, false, true},
        {"Items.StrongArms", {.itemType = "Cyb_StrongArms", .category = "Weapon", .equipArea = "ArmsCW",
                              .placementSlots = {"AttachmentSlots.RightArm"}}, true, true},
        {"Items.Optics", {.itemType = "Cyb_Ability", .tags = {"Cyberware"}, .category = "Cyberware", .equipArea = "EyesCW"}, false, true},
        {"Items.ArmBody", {.itemType = "Prt_Arm", .category = "General", .equipArea = "RightArm"}, false, true},
        {"Items.Bra", {.itemType = "Clo_Underwear", .category = "Clothing", .equipArea = "UnderwearTop"}, false, true},
        {"Items.Briefs", {.itemType = "Clo_Underwear", .category = "Clothing", .equipArea = "UnderwearBottom"}, false, true},
        {"Items.PlayerHead", {.itemType = "Prt_Head", .category = "General", .placementSlots = {"AttachmentSlots.TppHead"}}, false, true},
        {"Items.Jacket", {.itemType = "Clo_Coat", .category = "Clothing", .equipArea = "OuterChest"}, true, true},
        {"Items.Shirt", {.itemType = "Clo_Shirt", .category = "Clothing", .equipArea = "InnerChest"}, false, false},
        {"Items.Pistol", {.itemType = "Wea_Handgun", .category = "Weapon", .equipArea = "Weapon"}, true, false},
        {"Items.Soda", {.itemType = "Con_Edible", .category = "Consumable"}, false, false},
    };
    // The player must exist before items can be put on or added to it.
    OpenScreen();
    std::vector<std::string> kept;
    for (const Stack& stack : stacks) {
        // The name is registered so that Carried() can turn the id back into text.
        Engine::NameTweakDBId(stack.record);
        const Engine::TweakDBID record = Engine::TweakDBIdOf(stack.record);
        Engine::DescribeItemRecord(record, stack.facts);
        if (stack.worn) {
            ASSERT_TRUE(Engine::EquipPlayerItem(stack.facts.equipArea, 0, record)) << stack.record;
        } else {
            Engine::AddCarriedItem(*Engine::LocalPlayer().Get(), record, 2);
        }
        if (stack.kept) kept.push_back(stack.record);
    }
    std::sort(kept.begin(), kept.end());
    Engine::SetPlayerMoney(45000);
    // Cleared after the setup, so the exact comparison of the log sees only the lines of this
    // selection.
    ForgetCalls();
    Server("SELECTED|4|Ann|Lee|f|||0");
    // No Step comes before the checks: the wipe must be done by the time the server's text is
    // handled.
    EXPECT_EQ(Carried(), kept);
    EXPECT_EQ(Engine::PlayerMoney(), 0);
    // The table gives 15 stacks, of which Shirt, Pistol and Soda go. The 16th is the money, which
    // is counted as a stack but not as a wiped one.
    EXPECT_EQ(InventoryLogs(), std::vector<std::string>{"wiped 3 of 16 stacks, money left 0"});
}

TEST_F(FreshStart, TheChosenCharacterStartsWithAFreshCharactersProgression) {
    OpenScreen();
    Bundle().CallGlobalVoid("Vantorel.Tests.Characters.TestSpoilProgression");
    // Each of the 13 numbers differs from its fresh value below, so one that the reset missed
    // would show.
    ASSERT_EQ(Bundle().CallGlobal<std::string>("Vantorel.Tests.Characters.TestProgression"), "9 8 7 6 5 | 20 15 4 | 1 2 3 4 | 2");
    Server("SELECTED|4|Ann|Lee|f|||0");
    EXPECT_EQ(Bundle().CallGlobal<std::string>("Vantorel.Tests.Characters.TestProgression"), "3 3 3 3 3 | 1 1 1 | 7 0 0 0 | 0");
}

// The game may take less money than asked: the wipe asks again, 20 times at most.
TEST_F(FreshStart, MoneyThatOneRemovalLeavesIsTakenAgainForTwentyRoundsAtMost) {
    const struct {
        int32_t perRemoval;
        // From 45000, 2250 a round takes exactly 20 rounds; 2000 a round takes 40000 and leaves
        // 5000. A perRemoval of 0 sets no limit, so everything goes at once.
        int32_t left;
    } cases[] = {{0, 0}, {5000, 0}, {2250, 0}, {2000, 5000}, {1000, 25000}};
    SpawnPlayer();
    for (const auto& c : cases) {
        Engine::SetPlayerMoney(45000);
        Engine::SetMoneyTakenPerRemoval(c.perRemoval);
        ForgetCalls();
        // The wipe is called directly, without a SELECTED, so it can run once per case on the same
        // player.
        Bundle().CallStaticVoid("Vantorel.Inventory.VantorelInventory", "Wipe", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
        EXPECT_EQ(Engine::PlayerMoney(), c.left) << c.perRemoval;
        EXPECT_EQ(InventoryLogs(), std::vector<std::string>{"wiped 0 of 1 stacks, money left " + std::to_string(c.left)}) << c.perRemoval;
    }
}

}  // namespace
}  // namespace Characters
