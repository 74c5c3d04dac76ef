// Picking a stack up in the ink inventory menu and placing it: the pointer's scale, the one
// request each placement sends, the targets it refuses and their tints.
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/ink_callbacks.h"
#include "platform/engine/session_state.h"
#include "tests/inventory/menu_fixture.h"

namespace InventoryMenu {
namespace {

// Green marks a cell that would take the held stack, red one that would refuse it. Red is also the
// colour a frame rests in, so a red frame alone does not prove a refusal.
const Engine::HDRColor kGreen{0.35f, 0.9f, 0.45f, 1};
const Engine::HDRColor kRed{1.1761f, 0.3809f, 0.3476f, 1};

// Each test fills the menu through the fixture, acts as the pointer, then reads the requests with
// Sent() and the visible texts with Shown(). Cells are named by section and index, such as
// pockets0 or cont3, and worn slots by their key, such as slot_Head:0.
class MenuPlacing : public MenuSuite {
protected:
    // The usual state: a pistol, a jacket and a burger in the pockets, a backpack worn, a trunk open.
    void Usual(const std::string& contKind = "trunk", bool readOnly = false) {
        // The pockets carry 1.5 of 10 and the backpack 2 of 30. A backpack maximum of 0 means that
        // none is worn, which the refusal cases rely on.
        Weights(1.5f, 10, 2, 30);
        Stack(1, "Items.Pistol", 1, "pockets", 0);
        Stack(2, "Items.Jacket", 1, "pockets", 1);
        Stack(3, "Items.Burger", 3, "pockets", 2);
        Stack(7, "Items.Junk", 2, "cont", 0);
        Run("TestSetContainer", Engine::String(contKind), Engine::String("Quadra"), 1.0f, 40.0f, readOnly);
    }
    // The first click picks the stack up and the second tries to place it, so a move needs no
    // drag.
    void Move(const std::string& from, const std::string& to) {
        ClickCell(from);
        ClickCell(to);
    }
};

// A MOVE names the stack, its source, its target and, last, the target cell. The cont cells stand
// for the open container, so cont3 is sent as trunk and cell 3. QUICK puts the slot before the
// stack: the burger, stack 3, on quick4 gives INV|QUICK|4|3.
TEST_F(MenuPlacing, EachPlacementSendsItsOneRequest) {
    const struct {
        const char* contKind;
        const char* from;
        const char* to;
        const char* request;
    } cases[] = {
        {"trunk", "pockets0", "pockets5", "INV|MOVE|1|pockets|pockets|0|5"},
        {"trunk", "pockets2", "backpack4", "INV|MOVE|3|pockets|backpack|0|4"},
        {"trunk", "pockets1", "cont3", "INV|MOVE|2|pockets|trunk|0|3"},
        {"trunk", "cont0", "pockets6", "INV|MOVE|7|trunk|pockets|0|6"},
        {"player:42", "cont0", "backpack0", "INV|MOVE|7|player:42|backpack|0|0"},
        {"trunk", "pockets1", "slot_OuterChest:0", "INV|EQUIP|2|OuterChest:0"},
        {"trunk", "pockets0", "quick1", "INV|QUICK|1|1"},
        {"trunk", "pockets2", "quick4", "INV|QUICK|4|3"},
    };
    for (const auto& c : cases) {
        // The cases share one gtest test, so the fixture is rebuilt by hand for each. Tearing down
        // first pairs with the SetUp that gtest has already run, and gtest tears down the last
        // case.
        TearDown();
        SetUp();
        Usual(c.contKind);
        Open("trunk");
        Move(c.from, c.to);
        EXPECT_EQ(Sent(), std::vector<std::string>{c.request}) << c.from << " -> " << c.to;
    }
}

TEST_F(MenuPlacing, LeavingQuickSlotFourOrFiveOnlyClearsIt) {
    // The target has no influence here: a pocket, another quick slot, a worn slot and the
    // container all end in the same request, where stack 0 empties the slot.
    for (const char* to : {"pockets9", "quick3", "slot_Head:0", "cont5"}) {
        TearDown();
        SetUp();
        Usual();
        // Quick slot 4 refers to stack 3, the burger, which itself still lies in the pockets.
        Run("TestSetQuick", 4, 3);
        Open("trunk");
        Move("quick4", to);
        EXPECT_EQ(Sent(), std::vector<std::string>{"INV|QUICK|4|0"}) << to;
    }
}

TEST_F(MenuPlacing, ADragOfMoreThanEightPixelsDropsWhereItIsLetGoWithOneRequest) {
    Usual();
    Open("trunk");
    const Engine::Vector2 from = Centre("pockets0");
    const Engine::Vector2 to = Centre("pockets12");
    Pointer("OnPress", "click", from);
    // At a display scale of 2, three pixels each way are 6 by 6 on the stage, about 8.5 in a
    // straight line and so just past the limit of eight. The pointer's own 3 by 3, about 4.2,
    // would not reach it.
    Pointer("OnRelative", "mouse_move", {from.X + 3, from.Y + 3});
    EXPECT_EQ(Shown("heldbar"), "Unity  x1  ·  выберите ячейку или слот") << "picked up";
    Pointer("OnRelative", "mouse_move", to);
    Pointer("OnRelease", "click", to);
    EXPECT_EQ(Sent(), std::vector<std::string>{"INV|MOVE|1|pockets|pockets|0|12"});
    EXPECT_EQ(Shown("heldbar"), "not shown");
    // Cell 3 is empty. Were the pistol still held, this click would place it there and send a
    // second request.
    ClickCell("pockets3");
    EXPECT_EQ(Sent().size(), 1u) << "nothing is held any more";
}

TEST_F(MenuPlacing, AShortMoveStaysAPickUpAndReleasingOnTheSameCellKeepsTheStack) {
    Usual();
    Open("trunk");
    const Engine::Vector2 from = Centre("pockets0");
    Pointer("OnPress", "click", from);
    // Two pixels each way are 4 by 4 on the stage at scale 2, about 5.7 long and below the limit,
    // so the release does not count as a drop.
    Pointer("OnRelative", "mouse_move", {from.X + 2, from.Y + 2});
    Pointer("OnRelease", "click", {from.X + 2, from.Y + 2});
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(Shown("heldbar"), "not shown");
    // The stack is still held after the release, so this single click places it.
    ClickCell("pockets8");
    EXPECT_EQ(Sent(), std::vector<std::string>{"INV|MOVE|1|pockets|pockets|0|8"});
}

// A container refuses for several reasons: none is open, it is read-only, or it belongs to a
// player, as player:42 does even with the flag off. Its stacks can be moved into the pockets or
// backpack, but not worn directly or moved to another cell of the container.
TEST_F(MenuPlacing, RefusedTargetsShowTheReasonAndSendNothing) {
    const struct {
        const char* contKind;
        bool readOnly;
        float backpackMax;
        const char* from;
        const char* to;
        const char* reason;
    } cases[] = {
        {"trunk", false, 30, "pockets0", "quick3", "Слоты 4 и 5 для расходников"},
        {"trunk", false, 30, "pockets2", "quick0", "Слоты 1-3 для оружия"},
        {"trunk", false, 0, "pockets2", "backpack0", "Нет рюкзака"},
        {"trunk", false, 30, "cont0", "slot_Head:0", "Сначала переложите в инвентарь"},
        {"trunk", false, 30, "cont0", "cont5", "Сначала переложите в инвентарь"},
        {"none", false, 30, "pockets2", "cont5", "Контейнер не открыт"},
        {"trunk", true, 30, "pockets2", "cont5", "Контейнер только для просмотра"},
        {"player:42", false, 30, "pockets2", "cont5", "Контейнер только для просмотра"},
        {"trunk", false, 30, "pockets0", "slot_Head:0", "Сюда этот предмет не надеть"},
        {"trunk", false, 30, "pockets1", "slot_Head:0", "Сюда этот предмет не надеть"},
        {"trunk", false, 30, "pockets1", "slot_Backpack:0", "Сюда этот предмет не надеть"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Usual(c.contKind, c.readOnly);
        // Usual() has already set a backpack maximum of 30, so the case's own value must come
        // after it and before the menu opens.
        Weights(1.5f, 10, 2, c.backpackMax);
        Open("trunk");
        Move(c.from, c.to);
        EXPECT_TRUE(Sent().empty()) << c.from << " -> " << c.to;
        EXPECT_EQ(Shown("status"), c.reason) << c.from << " -> " << c.to;
    }
}

// The pockets hold 9.5 of 10. Adding 0.6 makes 10.1 and is refused, while 0.5 makes exactly 10 and
// passes, so the limit itself is allowed. The 0.4 stack would also exceed it if counted again, but
// it already lies in the pockets.
TEST_F(MenuPlacing, AStackThatDoesNotFitByWeightIsRefusedUnlessItStaysInItsSection) {
    Weights(9.5f, 10, 0, 30);
    Stack(1, "Items.Junk", 1, "backpack", 0, "", 0.6f);
    Stack(2, "Items.Junk", 1, "pockets", 0, "", 0.4f);
    Stack(3, "Items.Junk", 1, "backpack", 1, "", 0.5f);
    Open();
    Move("backpack0", "pockets5");
    EXPECT_EQ(Shown("status"), "Не хватает места по весу");
    // This pair of clicks works because the refusal above let go of stack 1; otherwise the first
    // click would try to place that stack again.
    Move("pockets0", "pockets5");
    Move("backpack1", "pockets6");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"INV|MOVE|2|pockets|pockets|0|5", "INV|MOVE|3|backpack|pockets|0|6"}))
        << "its own section always; 9.5 + 0.5 fits in 10";
}

// The moved stack weighs 0.5: on 39.5 it makes exactly 40 and fits, on 39.6 it makes 40.1 and does
// not. The ground's maximum of 0 is no limit, as it still takes the stack at 120.
TEST_F(MenuPlacing, TheContainerTakesWhatFitsItsCapacityAndTheGroundAnyWeight) {
    const struct {
        const char* kind;
        float kg, max;
        const char* reason;
        std::vector<std::string> sent;
    } cases[] = {
        {"trunk", 39.5f, 40, "", {"INV|MOVE|1|pockets|trunk|0|3"}},
        {"trunk", 39.6f, 40, "Не хватает места по весу", {}},
        {"ground", 120, 0, "", {"INV|MOVE|1|pockets|ground|0|3"}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Stack(1, "Items.Junk", 1, "pockets", 0, "", 0.5f);
        Run("TestSetContainer", Engine::String(c.kind), Engine::String(""), c.kg, c.max, false);
        Open(c.kind);
        Move("pockets0", "cont3");
        EXPECT_EQ(Sent(), c.sent) << c.kind << " " << c.kg;
        EXPECT_EQ(Shown("status"), c.reason) << c.kind << " " << c.kg;
    }
}

TEST_F(MenuPlacing, APickedUpStackTintsEveryTargetGreenOrRed) {
    Usual();
    Open("trunk");
    // The jacket is held, which decides the list below: its own slot OuterChest is green, while
    // Head, the weapon slot quick0 and the consumable slot quick3 are red.
    ClickCell("pockets1");
    const struct {
        const char* cell;
        bool allowed;
    } targets[] = {{"pockets5", true}, {"backpack0", true}, {"cont9", true}, {"slot_OuterChest:0", true},
                   {"slot_Head:0", false}, {"quick0", false}, {"quick3", false}};
    for (const auto& target : targets) {
        EXPECT_TRUE(SameColour(Frame(target.cell).tint, target.allowed ? kGreen : kRed)) << target.cell;
    }
    // A refused click also lets go of the stack, which has to reset the green frames too.
    ClickCell("slot_Head:0");
    for (const auto& target : targets) EXPECT_TRUE(SameColour(Frame(target.cell).tint, kRed)) << target.cell << " untinted";
    // The colour cannot tell a resting frame from a refusing one, so the opacity is checked as
    // well.
    EXPECT_FLOAT_EQ(Frame("pockets5").opacity, 0.35f);
}

// The stage is 3840x2160 and the scale is the smaller of its two ratios to the display, so the
// stage covers the display and may overhang it. For 2560x1080 the ratios are 1.5 and 2; at 1.5 the
// stage is 1440 pixels high, which gives an offset of (1080 - 1440) / 2 = -180. A resolution that
// cannot be read counts as 1920x1080.
TEST_F(MenuPlacing, ThePointerIsScaledFromTheDisplayResolutionToTheCentredStage) {
    const struct {
        const char* resolution;
        float scale;
        Engine::Vector2 offset;
    } displays[] = {
        {"", 2.0f, {0, 0}},
        {"garbage", 2.0f, {0, 0}},
        {"3840x2160", 1.0f, {0, 0}},
        {"1920x1080", 2.0f, {0, 0}},
        {"2560x1080", 1.5f, {0, -180}},
        {"1920x1200", 1.8f, {(1920 - 3840 / 1.8f) / 2, 0}},
    };
    for (const auto& display : displays) {
        TearDown();
        SetUp();
        Engine::SetDisplayResolution(display.resolution);
        Usual();
        Open("trunk");
        // Both clicks use the same conversion, so a wrong scale or offset would miss the cells and
        // change or lose the request.
        Pointer("OnPress", "click", Centre("pockets0", display.scale, display.offset));
        Pointer("OnRelease", "click", Centre("pockets0", display.scale, display.offset));
        Pointer("OnPress", "click", Centre("backpack10", display.scale, display.offset));
        Pointer("OnRelease", "click", Centre("backpack10", display.scale, display.offset));
        EXPECT_EQ(Sent(), std::vector<std::string>{"INV|MOVE|1|pockets|backpack|0|10"}) << display.resolution;
    }
}

// The player tab asks for player:near instead of its own name. The expected list also shows that
// opening the menu adds no request of its own.
TEST_F(MenuPlacing, ATabButtonAsksTheServerForThatContainer) {
    Open("ground");
    for (const char* tab : {"trunk", "player", "ground"}) {
        Engine::InkWidget* button = Widget(std::string("tab_") + tab);
        ASSERT_NE(button, nullptr) << tab;
        Engine::Click(*button);
    }
    EXPECT_EQ(Sent(), (std::vector<std::string>{"INV|OPEN|trunk", "INV|OPEN|player:near", "INV|OPEN|ground"}));
    EXPECT_EQ(Shown("conttitle"), "Земля");
}

}  // namespace
}  // namespace InventoryMenu
