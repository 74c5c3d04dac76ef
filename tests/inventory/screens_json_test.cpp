// The inventory page's data: the state, the container, the opening object, texts and categories.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/item_records.h"
#include "platform/engine/tweak_db.h"
#include "tests/inventory/screens_fixture.h"

namespace InventoryScreens {
namespace {

// These tests read the JSON that the scripts build as text, through probes or from the emitted
// event, and compare it whole or parse it first.
class PageData : public ScreensSuite {
protected:
    // The item records live in the engine and outlast a test, so they are dropped here; a later
    // test could otherwise find an item it never described.
    void TearDown() override {
        Engine::ForgetItemRecords();
        ScreensSuite::TearDown();
    }
    void Describe(const std::string& id, const std::string& type, const std::string& category, std::vector<std::string> tags = {},
                  std::vector<std::string> actions = {}) {
        // The two empty texts leave the record without the values between tags and category and
        // without an equip area, so the page's category has to follow from type, category and
        // actions.
        Engine::DescribeItemRecord(Engine::TweakDBIdOf(id), {type, std::move(tags), "", category, "", {}, std::move(actions)});
    }
};

// Compared as text and not as parsed JSON, because parsing would lose the two decimals: 1.5 must
// appear as 1.50 and 0.3 as 0.30.
TEST_F(PageData, TheStateCarriesWeightsWithTwoDecimalsQuickSlotsAndStacks) {
    Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Cap_01"), {"Clo_Head", {}, "", "Clothing", "Head", {}});
    Run("TestInvWeights", 1.5f, 12.0f, 0.25f, 0.0f, 1.75f, 40.0f);
    // The slot index counts from zero, so index 3 fills the fourth entry and the list reads
    // 0,0,0,7,0.
    Run("TestInvQuick", int32_t{3}, int32_t{7});
    Run("TestInvItem", int32_t{7}, Engine::String("Items.Cap_01"), int32_t{2}, Engine::String("equip"), int32_t{-1},
        Engine::String("Head:0"), 0.3f);
    EXPECT_EQ(Text("TestInvState"),
              "{\"pockets\":{\"kg\":1.50,\"max\":12.00},\"backpack\":{\"kg\":0.25,\"max\":0.00},\"totalKg\":1.75,\"carryKg\":40.00,"
              "\"quick\":[0,0,0,7,0],\"items\":[{\"uid\":7,\"id\":\"Items.Cap_01\",\"name\":\"Items.Cap_01\",\"qty\":2,\"kg\":0.30,"
              "\"q\":\"Common\",\"type\":\"Clo_Head\",\"cat\":\"clothing\",\"area\":\"Head\",\"backpack\":false,\"section\":\"equip\","
              "\"pos\":-1,\"slot\":\"Head:0\",\"desc\":\"\"}]}");
}

// The title contains quotes and ends in a line break. Parsing succeeds only if the quotes are
// escaped, and the break comes back as a space.
TEST_F(PageData, TheContainerMarksItsStacksAndEscapesItsTitle) {
    Run("TestInvCont", Engine::String("trunk:3"), Engine::String("Багажник \"Кайзен\"\n"), 4.0f, 50.0f, true);
    Run("TestInvItem", int32_t{9}, Engine::String("Items.Backpack_Big"), int32_t{1}, Engine::String("cont"), int32_t{4},
        Engine::String(""), 1.0f);
    nlohmann::json cont = nlohmann::json::parse(Text("TestInvContJson"))["cont"];
    EXPECT_EQ(cont["kind"], "trunk:3");
    EXPECT_EQ(cont["title"], "Багажник \"Кайзен\" ");
    EXPECT_EQ(cont["ro"], true);
    EXPECT_DOUBLE_EQ(cont["max"].get<double>(), 50.0);
    ASSERT_EQ(cont["items"].size(), 1u);
    EXPECT_EQ(cont["items"][0]["section"], "cont");
    EXPECT_EQ(cont["items"][0]["pos"], 4);
    // No record is described for this item, yet it is marked as a backpack, while its category
    // falls back to junk and its area stays empty.
    EXPECT_EQ(cont["items"][0]["backpack"], true);
    EXPECT_EQ(cont["items"][0]["cat"], "junk");
    EXPECT_EQ(cont["items"][0]["area"], "");
}

TEST_F(PageData, PageTextsAreOneLineAndCannotBreakTheJson) {
    const struct {
        const char* text;
        const char* json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nbreak\r\ttab", "\"line break  tab\""},
        {"bell\x07", "\"bell\\u0007\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text("TestInvText", Engine::String(c.text)), c.json) << c.text;
    }
}

// Melee is split from the other weapons by type, as katana and fists show. Edibles share one type
// and are told apart by their action: Drink gives drink, Eat gives food, and neither gives med.
// Ammo is recognised without a described record, and an unknown item counts as junk.
TEST_F(PageData, ItemsFallIntoThePagesCategories) {
    Describe("Items.Katana", "Wea_Katana", "Weapon");
    Describe("Items.Fists", "Wea_Fists", "Weapon");
    Describe("Items.Pistol", "Wea_Handgun", "Weapon");
    Describe("Items.Jacket", "Clo_OuterChest", "Clothing");
    Describe("Items.Mantis", "Cyb_MantisBlades", "Cyberware");
    Describe("Items.Inhaler", "Con_Inhaler", "Consumable");
    Describe("Items.Injector", "Con_Injector", "Consumable");
    Describe("Items.Soda", "Con_Edible", "Consumable", {}, {"Drink"});
    Describe("Items.Burrito", "Con_Edible", "Consumable", {}, {"Eat"});
    Describe("Items.Pill", "Con_Edible", "Consumable");
    Describe("Items.Scrap", "Gen_Junk", "General");
    const struct {
        const char* id;
        const char* category;
    } cases[] = {
        {"Ammo.RifleAmmo", "ammo"}, {"Items.Katana", "melee"},  {"Items.Fists", "melee"},     {"Items.Pistol", "weapon"},
        {"Items.Jacket", "clothing"}, {"Items.Mantis", "cyber"}, {"Items.Inhaler", "med"},   {"Items.Injector", "inject"},
        {"Items.Soda", "drink"},      {"Items.Burrito", "food"}, {"Items.Pill", "med"},       {"Items.Scrap", "junk"},
        {"Items.Unknown", "junk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text("TestInvCategory", Engine::String(c.id)), c.category) << c.id;
    }
}

TEST_F(PageData, TheOpeningObjectNamesThePlayerAndAwaitsTheContainer) {
    Open("stash");
    // Opening the screen must emit its object exactly once; the checks below read that payload.
    ASSERT_EQ(Emits("inv:open").size(), 1u);
    nlohmann::json opening = nlohmann::json::parse(Emits("inv:open")[0]);
    EXPECT_EQ(opening["tab"], "stash");
    EXPECT_EQ(opening["cash"], 0);
    // The name and the id come from the character that the fixture's SetUp selected.
    EXPECT_EQ(opening["who"], nlohmann::json({"Vantorel RP", "Night City", "Ann Lee", "ID #12"}));
    EXPECT_EQ(opening["preview"], false);
    EXPECT_EQ(opening["quick"], nlohmann::json({0, 0, 0, 0, 0}));
    // The server has not answered yet, so the page gets a placeholder: kind none, no stacks, and
    // read-only so that nothing can be put into it.
    EXPECT_EQ(opening["cont"], nlohmann::json::parse(R"({"kind":"none","title":"Поиск...","kg":0,"max":0,"ro":true,"items":[]})"));
    EXPECT_TRUE(opening.contains("pockets") && opening.contains("items") && opening.contains("carryKg"));
}

}  // namespace
}  // namespace InventoryScreens
