// The ink inventory menu's item card and its buttons, the split of a stack, the texts cut by
// bytes, and the keys that close the menu.
#include <string>
#include <vector>

#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_popups.h"
#include "tests/inventory/menu_fixture.h"

namespace InventoryMenu {
namespace {

// Windows virtual-key codes, as Key() takes them; 73 is also the character code of a capital I.
constexpr int kShift = 16;
constexpr int kKeyI = 73;

class MenuCard : public MenuSuite {
protected:
    // The common stock of these tests. The quantities matter to the split cases: the burgers are
    // 3, so half is 1 after rounding down, and the container's junk is 4, so half is 2. The
    // pistol, the cap and the junk in the pockets are single.
    void Usual() {
        Weights(1.5f, 10, 2, 30);
        Stack(1, "Items.Pistol", 1, "pockets", 0);
        Stack(2, "Items.Jacket", 1, "equip", -1, "OuterChest:0");
        Stack(3, "Items.Burger", 3, "pockets", 2);
        Stack(4, "Items.Cap", 1, "pockets", 3);
        Stack(5, "Items.Pistol", 1, "equip", -1, "Weapon:1");
        Stack(6, "Items.Junk", 1, "pockets", 4);
        Stack(7, "Items.Junk", 4, "cont", 0);
        // Quick slot 1 refers to stack 5 by its uid, so the equipped pistol is reached through the
        // cell "quick1".
        Run("TestSetQuick", 1, 5);
        Run("TestSetContainer", Engine::String("trunk"), Engine::String("Quadra"), 1.0f, 40.0f, false);
    }
    // A failed assertion here returns from Press only; the calling test goes on.
    void Press(const char* button) {
        Engine::InkWidget* widget = Widget(button);
        ASSERT_NE(widget, nullptr) << button;
        Engine::Click(*widget);
    }
};

TEST_F(MenuCard, TheCardShowsTheButtonsOfTheStacksKind) {
    Usual();
    Open("trunk");
    const struct {
        const char* cell;
        std::vector<std::string> buttons;
    } cases[] = {
        {"pockets0", {"Экипировать", "Разделить", "Передать", "Выбросить"}},
        {"quick1", {"Убрать из слота", "Разделить", "Передать", "Выбросить"}},
        {"slot_OuterChest:0", {"Снять", "Разделить", "Передать", "Выбросить"}},
        {"pockets3", {"Надеть", "Разделить", "Передать", "Выбросить"}},
        {"pockets2", {"Использовать", "Разделить", "Передать", "Выбросить"}},
        {"pockets4", {"Разделить", "Передать", "Выбросить"}},
        {"cont0", {"Взять", "Взять половину"}},
    };
    // A right click on the next cell replaces the card of the previous one. TextsUnder keeps tree
    // order, so the order of the buttons is checked along with their texts.
    for (const auto& c : cases) {
        RightClickCell(c.cell);
        EXPECT_EQ(TextsUnder("cardbuttons"), c.buttons) << c.cell;
    }
}

// The whole stack and half of it differ in the request. Dropping the burgers names all 3, while
// taking from the container sends 0 as the quantity and taking half sends 4 / 2 = 2. A position of
// -1 leaves the target cell open. The requests do not change the menu's stacks, so "pockets2" can
// serve four cases in a row.
TEST_F(MenuCard, TheCardsButtonsSendTheirRequests) {
    Usual();
    Open("trunk");
    const struct {
        const char* cell;
        const char* button;
        const char* request;
    } cases[] = {
        {"pockets0", "equip", "INV|EQUIP|1|Weapon:0"},
        {"quick1", "unequip", "INV|UNEQUIP|5"},
        {"pockets3", "equip", "INV|EQUIP|4|Head:0"},
        {"pockets2", "use", "INV|USE|3"},
        {"pockets2", "split", "INV|SPLIT|3|1"},
        {"pockets2", "give", "INV|GIVE|3|3|near"},
        {"pockets2", "drop", "INV|MOVE|3|pockets|ground|3|-1"},
        {"cont0", "take", "INV|MOVE|7|trunk|pockets|0|-1"},
        {"cont0", "takehalf", "INV|MOVE|7|trunk|pockets|2|-1"},
    };
    for (const auto& c : cases) {
        // Drops what earlier rounds sent, so that Sent() holds this button's request alone.
        Bundle().Recording().Clear();
        RightClickCell(c.cell);
        Press(c.button);
        EXPECT_EQ(Sent(), std::vector<std::string>{c.request}) << c.cell << " " << c.button;
        EXPECT_EQ(Widget("card"), nullptr) << "a pressed button closes the card";
    }
}

TEST_F(MenuCard, AWeaponIsEquippedIntoTheFirstEmptyWeaponSlot) {
    Usual();
    // Slot 0 now holds uid 9, which no stack has, and still counts as taken. Slot 1 has stack 5,
    // so the first empty one is 2; without this line the same button asks for "Weapon:0".
    Run("TestSetQuick", 0, 9);
    Open("trunk");
    RightClickCell("pockets0");
    Press("equip");
    EXPECT_EQ(Sent(), std::vector<std::string>{"INV|EQUIP|1|Weapon:2"});
}

TEST_F(MenuCard, TheCardTellsNameTypeWeightAndDescription) {
    // The card shows the weight just as it is given here, 1.3, without multiplying it by the
    // quantity of 2.
    Stack(1, "Items.Pistol", 2, "pockets", 0, "", 1.3f);
    Open();
    EXPECT_EQ(Widget("card"), nullptr) << "no card before a right click";
    RightClickCell("pockets0");
    Engine::InkWidget* card = Widget("card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->margin.left, 2900);
    EXPECT_EQ(card->margin.top, 600);
    EXPECT_EQ(card->size.X, 760);
    EXPECT_EQ(card->size.Y, 780);
    EXPECT_EQ(Shown("cardname"), "Unity");
    EXPECT_EQ(Shown("cardtype"), "Wea_Handgun");
    EXPECT_EQ(Shown("cardweight"), "Вес 1.3 кг  ·  2 шт.");
    EXPECT_EQ(Shown("carddesc"), "A sidearm.");
}

TEST_F(MenuCard, ShiftClickSplitsHalfAndNothingBelowTwo) {
    Usual();
    Open("trunk");
    Key(kShift, true);
    // A single pistol cannot be halved: no request goes out and the status line says so. The next
    // two clicks halve 3 to 1 and 4 to 2; the container's half travels as a MOVE into the pockets,
    // not as a SPLIT.
    ClickCell("pockets0");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Shown("status"), "Нечего разделять");
    ClickCell("pockets2");
    ClickCell("cont0");
    Key(kShift, false);
    ClickCell("pockets4");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"INV|SPLIT|3|1", "INV|MOVE|7|trunk|pockets|2|-1"}))
        << "without Shift the last click only picks up";
    // Shown() answers "not shown" for a hidden widget, so any other text proves that the bar of
    // the held stack is visible.
    EXPECT_NE(Shown("heldbar"), "not shown");
}

// In UTF-8 a Cyrillic letter takes two bytes and the euro sign three. With a limit of 5, two
// letters fill 4 bytes and a third would need 6, so "Пи" remains; with a limit of 2 the euro sign
// does not fit and nothing remains.
TEST_F(MenuCard, TextsAreCutByBytesWithoutSplittingACharacter) {
    const struct {
        const char* text;
        int max;
        const char* cut;
    } cases[] = {
        {"Pistol", 10, "Pistol"},
        {"Pistol", 3, "Pis"},
        {"Пистолет", 5, "Пи"},
        {"Пистолет", 4, "Пи"},
        {"aПистолет", 4, "aП"},
        {"€$ 5", 2, ""},
        {"€$ 5", 3, "€"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text("TestCut", Engine::String(c.text), c.max), c.cut) << c.text << " " << c.max;
}

// The limit counts the text before the ellipsis. "Old rusty pistol" cut at 12 ends inside the last
// word and goes back to "Old rusty". "Одноразовый" has no space to go back to, so it is cut inside
// the word: three letters are 6 of the 7 bytes.
TEST_F(MenuCard, ALongNameIsCutAtAWordWithinSeventyBytes) {
    const struct {
        const char* text;
        int max;
        const char* cut;
    } cases[] = {
        {"Short name", 70, "Short name"},
        {"Old rusty pistol", 12, "Old rusty…"},
        {"Старый ржавый пистолет", 20, "Старый…"},
        {"Одноразовый", 7, "Одн…"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text("TestCutWords", Engine::String(c.text), c.max), c.cut) << c.text;
    // These are 72 bytes. The first 70 end inside "test", so the cut goes back to the space after
    // "card", at 67.
    const std::string longName = "Militech M-10AF Lexington with a very long custom name for the card test";
    Describe({"Items.LongName", "Weapon", "Weapon", longName, "", std::string(300, 'd')});
    Stack(1, "Items.LongName", 1, "pockets", 0);
    Open();
    RightClickCell("pockets0");
    EXPECT_EQ(Shown("cardname"), "Militech M-10AF Lexington with a very long custom name for the card…");
    // The description is cut at 260 bytes with no ellipsis, unlike the name.
    EXPECT_EQ(Shown("carddesc"), std::string(260, 'd'));
}

TEST_F(MenuCard, CashIsGroupedInThrees) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1 000"}, {1250000, "1 250 000"}, {-4500, "-4 500"}};
    for (const auto& c : cases) EXPECT_EQ(Text("TestGrouped", c.value), c.text) << c.value;
}

TEST_F(MenuCard, TheIKeyClosesTheMenuOnlyFromAFifthOfASecondAfterTheOpening) {
    Open();
    Frames(2);
    Key(kKeyI, true);
    Key(kKeyI, false);
    EXPECT_TRUE(MenuShown()) << "0.1 s after the opening";
    Frames(5);
    Key(kKeyI, true);
    EXPECT_TRUE(MenuShown()) << "the press alone";
    Key(kKeyI, false);
    EXPECT_FALSE(MenuShown());
}

TEST_F(MenuCard, EscapeClosesTheMenu) {
    Open();
    EXPECT_TRUE(Engine::ReleaseUiAction("cancel"));
    EXPECT_FALSE(MenuShown());
}

TEST_F(MenuCard, ADismissedMenuLeavesAndAClosedOneHearsNoMoreInput) {
    Stack(1, "Items.Junk", 2, "pockets", 0);
    Open();
    // The handle is taken first, because Menu() finds attached popups only.
    Object menu = Menu();
    Bundle().CallMethodVoid(menu, "Dismiss");
    EXPECT_FALSE(MenuShown());
    // A listener left behind by the dismissed menu would still get this key; the checks below want
    // neither a script error nor a request from it.
    Key(kShift, true);
    EXPECT_EQ(Bundle().Errors(), "");
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace InventoryMenu
