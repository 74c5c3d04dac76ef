// The ink inventory menu's tree on its 4K stage, the cells filled from the server's state, and
// the item icons fitted once their size is known.
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/engine/ink_icons.h"
#include "platform/engine/name_pool.h"
#include "tests/inventory/menu_fixture.h"

namespace InventoryMenu {
namespace {

using testing::IsSupersetOf;

class MenuLayout : public MenuSuite {
protected:
    // The floats are compared exactly, which works because the positions and sizes on the stage
    // are whole numbers.
    void ExpectPlaced(const std::string& name, float x, float y, float w, float h) {
        Engine::InkWidget* widget = Widget(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->margin.left, x) << name;
        EXPECT_EQ(widget->margin.top, y) << name;
        EXPECT_EQ(widget->size.X, w) << name;
        EXPECT_EQ(widget->size.Y, h) << name;
    }
};

TEST_F(MenuLayout, ThePopupBlocksTheGameWithTheCursorAndWithoutEffects) {
    Open();
    const struct {
        const char* member;
        bool expected;
    } asks[] = {{"UseCursor", true}, {"IsBlocking", true}, {"UseVignette", false}, {"UseTimeDilation", false}};
    for (const auto& ask : asks) EXPECT_EQ(Bundle().CallMethod<bool>(Menu(), ask.member), ask.expected) << ask.member;
}

// The pockets have two rows, the backpack seven and the container nine.
TEST_F(MenuLayout, TheGridsHaveTheirCellsOf124PixelsInRowsOfSeven) {
    Open();
    const struct {
        const char* zone;
        int cells;
        float x, y;
    } grids[] = {{"pockets", 14, 161, 480}, {"backpack", 49, 161, 830}, {"cont", 63, 2813, 620}};
    for (const auto& grid : grids) {
        for (int i = 0; i < grid.cells; ++i) {
            // The remainder gives the column and the quotient the row: "pockets8" is in column 1
            // of row 1, at 161 + 124 = 285 and 480 + 124 = 604.
            ExpectPlaced(grid.zone + std::to_string(i), grid.x + 124 * (i % 7), grid.y + 124 * (i / 7), 124, 124);
        }
        // The index after the last must find nothing, which makes the number of cells exact and
        // not just a minimum.
        EXPECT_EQ(Widget(grid.zone + std::to_string(grid.cells)), nullptr) << grid.zone;
    }
}

// The body slots stand in two columns of five, at x 1130 and 2516, with rows 256 apart. The order
// of this table is also that of the "body" zone's indexes, where OuterChest is 2.
TEST_F(MenuLayout, TenBodySlotsFlankTheFigureAndFiveNumberedQuickSlotsSitBelow) {
    Open();
    const struct {
        const char* key;
        const char* caption;
        float x, y;
    } slots[] = {
        {"Head:0", "Голова", 1130, 380},     {"Face:0", "Очки / маска", 1130, 636}, {"OuterChest:0", "Верх", 1130, 892},
        {"Vest:0", "Броня / жилет", 1130, 1148}, {"Backpack:0", "Рюкзак", 1130, 1404}, {"InnerChest:0", "Футболка", 2516, 380},
        {"Accessory:0", "Часы", 2516, 636},  {"Bag:0", "Сумка", 2516, 892},         {"Legs:0", "Низ", 2516, 1148},
        {"Feet:0", "Обувь", 2516, 1404},
    };
    for (const auto& slot : slots) {
        const std::string name = std::string("slot_") + slot.key;
        ExpectPlaced(name, slot.x, slot.y, 196, 160);
        EXPECT_THAT(TextsUnder(name), testing::Contains(slot.caption)) << name;
    }
    for (int i = 0; i < 5; ++i) {
        const std::string name = "quick" + std::to_string(i);
        // The step of 236 leaves 26 between slots 210 wide; the last one starts at 1344 + 944 =
        // 2288. Names count from 0 but captions from 1, so "quick0" shows "1".
        ExpectPlaced(name, 1344 + 236.0f * i, 1860, 210, 150);
        EXPECT_THAT(TextsUnder(name), testing::Contains(std::to_string(i + 1))) << name;
    }
    // The zone fits between the two columns with 60 free on each side: the left column ends at
    // 1130 + 196 = 1326, and the zone ends at 1386 + 1070 = 2456.
    ExpectPlaced("turnzone", 1386, 300, 1070, 1320);
}

TEST_F(MenuLayout, TheTextsShowTheStateTheWeightsAndTheOpenContainer) {
    Weights(2.4f, 10, 0, 0);
    // The kind "trunk" selects the title, while the name given goes to the subtitle. The last
    // argument, true, adds the note that things can only be taken out.
    Run("TestSetContainer", Engine::String("trunk"), Engine::String("Quadra Type-66"), 12.0f, 50.0f, true);
    Open("trunk");
    EXPECT_EQ(Shown("pocketsweight"), "2.4 / 10.0 кг");
    EXPECT_EQ(Shown("backpackweight"), "нет рюкзака");
    EXPECT_EQ(Shown("conttitle"), "Багажник");
    EXPECT_EQ(Shown("contsubtitle"), "Quadra Type-66  ·  только изъятие");
    EXPECT_EQ(Shown("contweight"), "12.0 / 50.0 кг");
    EXPECT_EQ(Shown("totalweight"), "Вес персонажа 3.5 / 40.0 кг");
    EXPECT_EQ(Shown("cash"), "€$ 0");
    EXPECT_EQ(Shown("who"), "VANTOREL RP  ·  NIGHT CITY");
    EXPECT_EQ(Shown("hint"), "ЛКМ: взять и положить  ·  ПКМ: действия  ·  Shift+клик: разделить  ·  I или Esc: закрыть");
    // The stage holds further texts, such as weights and slot captions, so only the presence of
    // these is checked and not their order.
    EXPECT_THAT(TextsUnder("inventorystage"), IsSupersetOf({"Инвентарь", "Наличные", "Мой инвентарь", "Карманы", "Рюкзак",
                                                            "Быстрые слоты", "Земля", "Багажник", "Шкаф", "Игрок"}));
}

TEST_F(MenuLayout, TheGroundTabSaysWhatItShowsAndABackpackShowsItsWeight) {
    Weights(0, 10, 4.5f, 30);
    // For the ground the subtitle is a fixed text about the reach, and the name passed here does
    // not appear in it.
    Run("TestSetContainer", Engine::String("ground"), Engine::String("Земля"), 0.0f, 0.0f, false);
    Open("ground");
    EXPECT_EQ(Shown("contsubtitle"), "Предметы рядом, до 2 м");
    EXPECT_EQ(Shown("backpackweight"), "4.5 / 30.0 кг");
}

TEST_F(MenuLayout, StacksFillTheirCellsByPositionAndUnplacedOnesTheFirstEmptyCellOfTheirSection) {
    Weights(0, 10, 0, 30);
    Stack(1, "Items.Junk", 1, "pockets", 0);
    // Stacks 3 and 7 are added later but have positions, and these are served first. Cells 0, 2
    // and 3 are then taken, so this stack lands in cell 1.
    Stack(2, "Items.Junk", 1, "pockets", -1);
    Stack(3, "Items.Junk", 1, "pockets", 3);
    Stack(4, "Items.Junk", 1, "backpack", -1);
    Stack(5, "Items.Jacket", 1, "equip", -1, "OuterChest:0");
    Stack(6, "Items.Pistol", 1, "equip", -1, "Weapon:0");
    Stack(7, "Items.Burger", 1, "pockets", 2);
    // Stack 8 comes before stack 9 here, yet 9 owns cell 0 by its position, so the unplaced 8
    // moves on to cell 1.
    Stack(8, "Items.Junk", 1, "cont", -1);
    Stack(9, "Items.Junk", 1, "cont", 0);
    Run("TestSetQuick", 0, 6);
    // A quick slot only refers to a stack: the burgers appear both here and in their pocket, cell
    // 2.
    Run("TestSetQuick", 3, 7);
    Run("TestSetContainer", Engine::String("ground"), Engine::String("Земля"), 0.0f, 0.0f, false);
    Open();
    Object menu = Menu();
    // Asks the menu which stack a cell holds; 0 means an empty cell.
    auto uidIn = [&](const char* zone, int index) {
        return Bundle().CallGlobal<int32_t>("Vantorel.Tests.InventoryMenu.TestUidIn", menu, Engine::String(zone), index);
    };
    EXPECT_EQ(uidIn("pockets", 0), 1);
    EXPECT_EQ(uidIn("pockets", 1), 2) << "the first empty pocket";
    EXPECT_EQ(uidIn("pockets", 2), 7);
    EXPECT_EQ(uidIn("pockets", 3), 3);
    EXPECT_EQ(uidIn("pockets", 4), 0);
    EXPECT_EQ(uidIn("backpack", 0), 4);
    EXPECT_EQ(uidIn("body", 2), 5) << "the jacket in its worn slot";
    EXPECT_EQ(uidIn("quick", 0), 6);
    EXPECT_EQ(uidIn("quick", 3), 7);
    EXPECT_EQ(uidIn("quick", 1), 0);
    EXPECT_EQ(uidIn("cont", 0), 9);
    EXPECT_EQ(uidIn("cont", 1), 8) << "the unplaced container stack after the placed one";
}

// The four stacks cover weapon, clothing, consumable and general, each with its own strip colour.
// The first two are single and show no number.
TEST_F(MenuLayout, CellsShowTheirFrameTheCategoryStripAndAQuantityAboveOne) {
    Stack(1, "Items.Pistol", 1, "pockets", 0);
    Stack(2, "Items.Jacket", 1, "pockets", 1);
    Stack(3, "Items.Burger", 4, "pockets", 2);
    Stack(4, "Items.Junk", 2, "pockets", 3);
    Open();
    const struct {
        const char* cell;
        Engine::HDRColor strip;
        const char* count;
    } cells[] = {
        {"pockets0", {1.0f, 0.55f, 0.15f, 1}, ""},
        {"pockets1", {0.3f, 0.6f, 1.0f, 1}, ""},
        {"pockets2", {0.35f, 0.9f, 0.45f, 1}, "4"},
        {"pockets3", {0.45f, 0.5f, 0.52f, 1}, "2"},
    };
    for (const auto& cell : cells) {
        EXPECT_FLOAT_EQ(Frame(cell.cell).opacity, 0.8f) << cell.cell;
        EXPECT_TRUE(Strip(cell.cell).visible) << cell.cell;
        EXPECT_TRUE(SameColour(Strip(cell.cell).tint, cell.strip)) << cell.cell;
        EXPECT_EQ(Count(cell.cell), cell.count) << cell.cell;
    }
    // An empty cell keeps its frame, only fainter: 0.35 against 0.8 for a filled one. The cell's
    // root stays visible, so its hidden strip can still be reached by index.
    EXPECT_FLOAT_EQ(Frame("pockets4").opacity, 0.35f);
    EXPECT_FALSE(Strip("pockets4").visible);
    EXPECT_EQ(Count("pockets4"), "");
}

TEST_F(MenuLayout, ANewStateRedrawsTheCells) {
    Stack(1, "Items.Burger", 3, "pockets", 0);
    Open();
    EXPECT_EQ(Count("pockets0"), "3");
    Run("TestClearState");
    Stack(1, "Items.Burger", 2, "pockets", 5);
    // The probes change the state only; the open menu shows it after this call. The old cell must
    // be emptied as well as the new one filled.
    Bundle().CallMethodVoid(Menu(), "Refresh");
    EXPECT_FLOAT_EQ(Frame("pockets0").opacity, 0.35f);
    EXPECT_EQ(Count("pockets0"), "");
    EXPECT_EQ(Count("pockets5"), "2");
}

class MenuIcons : public MenuSuite {
protected:
    // The icons are described after the base SetUp, because that one forgets all icons. The
    // pistol's is twice as wide as high and the burger's twice as high as wide, so the two fits
    // differ in their limiting side.
    void SetUp() override {
        MenuSuite::SetUp();
        Engine::DescribeIcon("UIIcon.pistol", {"base\\icons\\weapons.inkatlas", "pistol", {200, 100}});
        Engine::DescribeIcon("UIIcon.burger", {"base\\icons\\food.inkatlas", "burger", {50, 100}});
    }
    // A move of the pointer: one input event.
    void Move() { Pointer("OnRelative", "mouse_move", {10, 10}); }
    // Counts the visible icons in the first cells of the backpack; an icon stays hidden until it
    // has been measured and fitted.
    int Fitted(int cells) {
        int fitted = 0;
        for (int i = 0; i < cells; ++i) fitted += Icon("backpack" + std::to_string(i)).visible ? 1 : 0;
        return fitted;
    }
};

TEST_F(MenuIcons, EachStackAsksForItsRecordsIconAndAFailedLoadShowsNone) {
    Stack(1, "Items.Pistol", 1, "pockets", 0);
    Stack(2, "Items.Jacket", 1, "pockets", 1);
    Stack(3, "Items.Junk", 1, "pockets", 2);
    Open();
    // Checked right after Open(), whose single frame is enough for the requests but not for the
    // loads.
    EXPECT_EQ(Engine::RequestedIcons(), (std::vector<std::string>{"UIIcon.pistol", "UIIcon.jacket"})) << "junk has no icon name";
    // The loads need frames and the fitting needs input events, two of them after the load, hence
    // both kinds of step.
    Frames(2);
    Move();
    Move();
    EXPECT_TRUE(Icon("pockets0").visible);
    EXPECT_EQ(Engine::NamePool::Text(Icon("pockets0").texturePart), "pistol");
    EXPECT_FALSE(Icon("pockets1").visible) << "the game has no jacket icon";
}

// The frame in Open() asks for 13 icons and the next frame loads them. The first event after that
// fits none, the second fits 10, and the third the remaining 13 - 10 = 3. Frames alone fit
// nothing, and events before the load do not count.
TEST_F(MenuIcons, AtMostTenIconsAreMeasuredPerInputEventEachOnTheSecondEventAfterItLoaded) {
    Weights(0, 10, 0, 30);
    for (int i = 0; i < 13; ++i) Stack(100 + i, "Items.Pistol", 1, "backpack", i);
    Open();
    Move();
    Move();
    EXPECT_EQ(Fitted(13), 0) << "the frame that asked for the icons has not loaded them";
    Frames(1);
    EXPECT_EQ(Fitted(13), 0) << "loaded, no event yet";
    Move();
    EXPECT_EQ(Fitted(13), 0) << "the first event after the load";
    Move();
    EXPECT_EQ(Fitted(13), 10);
    Move();
    EXPECT_EQ(Fitted(13), 13);
}

// The same stacks are shown twice. The first time the events come one frame after Open(), before
// the layout knows the icon's size, and the fit falls back to a square of 100. The second time two
// frames pass first, and the icon's own ratio is used.
TEST_F(MenuIcons, AnIconIsFittedInItsOwnRatioOnceTheLayoutKnowsItsSizeElseSquare) {
    Stack(1, "Items.Pistol", 1, "pockets", 0);
    Stack(2, "Items.Burger", 1, "pockets", 1);
    Open();
    Frames(1);
    Move();
    Move();
    Engine::InkImage& unmeasured = Icon("pockets0");
    ASSERT_TRUE(unmeasured.visible);
    EXPECT_FLOAT_EQ(unmeasured.size.X, 100) << "no layout yet: square";
    EXPECT_FLOAT_EQ(unmeasured.size.Y, 100);

    Run("TestClearState");
    // This refresh on the empty state clears the cells, so the same stacks come back as new ones
    // and their icons go through loading and fitting again.
    Bundle().CallMethodVoid(Menu(), "Refresh");
    Stack(1, "Items.Pistol", 1, "pockets", 0);
    Stack(2, "Items.Burger", 1, "pockets", 1);
    Bundle().CallMethodVoid(Menu(), "Refresh");
    Frames(2);
    Move();
    Move();
    const struct {
        // The longer side is always 100 here. The pistol's 200 by 100 becomes 100 by 50, and the
        // burger's 50 by 100 keeps its size.
        const char* cell;
        float w, h;
    } fits[] = {{"pockets0", 100, 50}, {"pockets1", 50, 100}};
    for (const auto& fit : fits) {
        Engine::InkImage& icon = Icon(fit.cell);
        ASSERT_TRUE(icon.visible) << fit.cell;
        EXPECT_FLOAT_EQ(icon.size.X, fit.w) << fit.cell;
        EXPECT_FLOAT_EQ(icon.size.Y, fit.h) << fit.cell;
        // The icon is centred in its cell of 124: the pistol gets (124 - 100) / 2 = 12 at the left
        // and (124 - 50) / 2 = 37 at the top, the burger the reverse.
        EXPECT_FLOAT_EQ(icon.margin.left, (124 - fit.w) / 2) << fit.cell;
        EXPECT_FLOAT_EQ(icon.margin.top, (124 - fit.h) / 2) << fit.cell;
    }
}

}  // namespace
}  // namespace InventoryMenu
