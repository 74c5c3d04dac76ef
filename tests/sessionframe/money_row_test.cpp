// The money row the bundle adds to the game's health bar: its texts, its place in the bar's
// layout, the cash the player carries polled until the server's money is known, and the bar's
// visibility in a session and outside one.
#include <string>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/hit_attacks.h"
#include "platform/engine/player_items.h"
#include "platform/engine/type_system.h"
#include "tests/sessionframe/health_bar_fixture.h"

namespace SessionFrame {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Object = Handle<IScriptable>;

constexpr const char* kHud = "VantorelHUD.VantorelHUDSystem";

// The widget is made through the type system by its type name. `kind` must name a registered
// widget class, since neither the lookup nor the downcast is checked.
Handle<Engine::InkWidget> NewWidget(const char* kind) {
    return Handle<Engine::InkWidget>(static_cast<Engine::InkWidget*>(Engine::TypeSystem::Get().GetClass(kind)->CreateInstance()));
}

// The player is not spawned in SetUp, because some tests must set the carried money or end the
// session first. Tests that skip SetActive rely on starting inside a session.
class MoneyRow : public HealthBarScripts {
protected:
    void SetUp() override {
        HealthBarScripts::SetUp();
        Load();
    }

    void SetMoney(int64_t cash, int64_t bank) { CallMethodVoid(System(kHud), "SetMoney", cash, bank); }
    Engine::InkWidget* Row() { return Widget("VantorelMoneyRow"); }
    // False both when there is no row and when the row is hidden; a test that needs to tell these
    // apart looks at Row() itself.
    bool RowShown() { return Row() && Row()->visible; }
    bool BankShown() { return Widget("bank") && Widget("bank")->visible; }
    // Counts the reads since recording began, so tests compare it with an earlier count to see
    // whether polling goes on.
    size_t CashReads() { return EngineCallsOf("GetItemQuantity").size(); }
};

TEST_F(MoneyRow, AmountsAreGroupedByThreesWithDebtsLeadingMinus) {
    SpawnPlayer();
    // The minus stands directly before the first group and never counts as a digit, so -123456
    // gives "-123 456". The lowest int64_t is written as a subtraction because its digits alone do
    // not fit the type. Its positive counterpart does not fit either, so a formatter that simply
    // negated the amount would overflow.
    const struct {
        int64_t cash, bank;
        const char* cashText;
        const char* bankText;
    } cases[] = {
        {1234567, 300, "€$ 1 234 567", "BANK €$ 300"},
        {-5000, 0, "€$ -5 000", "BANK €$ 0"},
        {999, 1000, "€$ 999", "BANK €$ 1 000"},
        {-7, -123456, "€$ -7", "BANK €$ -123 456"},
        {9223372036854775807, -9223372036854775807 - 1, "€$ 9 223 372 036 854 775 807", "BANK €$ -9 223 372 036 854 775 808"},
    };
    for (const auto& c : cases) {
        SetMoney(c.cash, c.bank);
        EXPECT_EQ(TextOf("cash"), c.cashText);
        EXPECT_EQ(TextOf("bank"), c.bankText);
        EXPECT_TRUE(RowShown());
        EXPECT_TRUE(BankShown());
    }
    EXPECT_EQ(Errors(), "");
}

// Into a vertical bars layout; else onto the root below the bars; without bars at 150 px.
TEST_F(MoneyRow, TheRowGoesIntoAVerticalBarsLayoutElseBelowTheBarsOnTheRoot) {
    Handle<Engine::InkWidget> level = NewWidget("inkText");
    // Below a canvas the top is the bars' own top margin, their height and a gap of 6: 40 + 90 + 6
    // = 136. The left stays 4, so the bars' left margin of 60 is not added.
    const struct {
        const char* bars;  // the bars' widget kind; null for none
        const char* parent;
        float left, top;
    } cases[] = {
        {"inkVerticalPanel", "bars", 4, 6},
        {"inkCanvas", "root", 4, 40 + 90 + 6},
        {nullptr, "root", 4, 150},
    };
    for (const auto& c : cases) {
        Handle<Engine::InkWidget> root = NewWidget("inkCanvas");
        root->name = Engine::CName("root");
        Object bars;
        if (c.bars) {
            Handle<Engine::InkWidget> made = NewWidget(c.bars);
            made->name = Engine::CName("bars");
            made->margin = {60, 40, 0, 0};
            made->size = {400, 90};
            // The bars hang under the root, so the search from the root finds the row whichever of
            // the two it was put into.
            made->Reparent(static_cast<Engine::InkCompoundWidget*>(root.Get()));
            bars = Object(made);
        }
        Object row = CallStatic<Object>("VantorelHUD.VantorelMoneyRow", "Create", bars, Object(root), Object(level));
        ASSERT_TRUE(row);
        Engine::InkWidget* panel = FindWidget(*root.Get(), "VantorelMoneyRow");
        ASSERT_NE(panel, nullptr);
        // A child refers to its parent weakly, so the link is locked and checked before use.
        Handle<Engine::InkWidget> parent = panel->parent.Lock();
        ASSERT_TRUE(parent);
        EXPECT_EQ(parent->name, Engine::CName(c.parent)) << (c.bars ? c.bars : "no bars");
        EXPECT_EQ(panel->margin.left, c.left);
        EXPECT_EQ(panel->margin.top, c.top) << (c.bars ? c.bars : "no bars");
        EXPECT_FALSE(panel->visible) << "hidden until the first update";
    }
    EXPECT_EQ(Errors(), "");
}

// The texts take the level text's look, or the defaults without one; the bank is smaller and fainter.
TEST_F(MoneyRow, TheTextsBorrowTheLevelTextsLookAndTheBankIsSmallerAndFainter) {
    Handle<Engine::InkWidget> root = NewWidget("inkCanvas");
    Handle<Engine::InkWidget> levelKept = NewWidget("inkText");
    auto* level = static_cast<Engine::InkText*>(levelKept.Get());
    level->fontSize = 40;
    level->fontStyle = Engine::CName("Medium");
    level->tint = {0.3f, 0.9f, 1, 1};
    // The bank's size fits 0.8 of the cash's, rounded: 40 gives 32, and the default 32 gives 25.6
    // and so 26. Style and tint are the same for both texts.
    const struct {
        Object level;
        int32_t size, bankSize;
        const char* style;
        Engine::HDRColor tint;
    } cases[] = {
        {Object(levelKept), 40, 32, "Medium", {0.3f, 0.9f, 1, 1}},
        {Object(), 32, 26, "Semi-Bold", {1.1761f, 0.3809f, 0.3476f, 1}},
    };
    for (const auto& c : cases) {
        Object row = CallStatic<Object>("VantorelHUD.VantorelMoneyRow", "Create", Object(), Object(root), c.level);
        // Both cases add their row to the same root, so the newest row is the last child.
        auto* panel = dynamic_cast<Engine::InkCompoundWidget*>(root.Get())->children.back().Get();
        auto& texts = static_cast<Engine::InkCompoundWidget*>(panel)->children;
        // Checked with an assertion because the loop below indexes both texts: 0 is the cash and 1
        // the bank.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(panel->fitToContent);
        EXPECT_FALSE(panel->interactive);
        EXPECT_EQ(panel->horizontalAlign, 1) << "left";
        for (size_t i = 0; i < 2; ++i) {
            auto* text = static_cast<Engine::InkText*>(texts[i].Get());
            EXPECT_EQ(text->name, Engine::CName(i == 0 ? "cash" : "bank"));
            EXPECT_EQ(text->fontSize, i == 0 ? c.size : c.bankSize);
            EXPECT_EQ(text->fontStyle, Engine::CName(c.style));
            EXPECT_FLOAT_EQ(text->tint.Red, c.tint.Red);
            EXPECT_FLOAT_EQ(text->tint.Green, c.tint.Green);
            EXPECT_FLOAT_EQ(text->tint.Blue, c.tint.Blue);
            EXPECT_EQ(text->fontFamily, "base\\gameplay\\gui\\fonts\\raj\\raj.inkfontfamily");
            EXPECT_EQ(text->letterCase, 1) << "upper case";
            EXPECT_EQ(text->verticalAlignment, 1) << "centred";
            EXPECT_FLOAT_EQ(text->opacity, i == 0 ? 1.0f : 0.55f);
            EXPECT_FLOAT_EQ(text->margin.left, i == 0 ? 0.0f : 24.0f);
        }
    }
    EXPECT_EQ(Errors(), "");
}

// Until the server's money is known the row shows the carried cash, read once a second.
TEST_F(MoneyRow, TheCarriedCashIsPolledEverySecondUntilTheServersMoneyIsKnown) {
    // Set before the player spawns, so that the first read already finds 250.
    Engine::SetPlayerMoney(250);
    SpawnPlayer();
    EXPECT_EQ(TextOf("cash"), "€$ 250");
    EXPECT_TRUE(RowShown());
    EXPECT_FALSE(BankShown());
    Engine::SetPlayerMoney(900);
    // Nine frames make 0.9 seconds, just short of the next read; two more bring it to 1.1.
    RunFrames(9, 0.1);
    EXPECT_EQ(TextOf("cash"), "€$ 250") << "not before a second";
    RunFrames(2, 0.1);
    EXPECT_EQ(TextOf("cash"), "€$ 900");

    SetMoney(1000, 20);
    // Counted after SetMoney, so any read from here on would come from a poll that should have
    // stopped.
    size_t reads = CashReads();
    Engine::SetPlayerMoney(5);
    RunFrames(30, 0.1);
    EXPECT_EQ(CashReads(), reads) << "the server's money is known";
    EXPECT_EQ(TextOf("cash"), "€$ 1 000");

    CallMethodVoid(System(kHud), "HideMoney");
    // The 5 has been set but not yet read, so the row falls back to 900, the amount the last poll
    // saw. The poll then resumes, and 1.1 seconds later it finds the 5.
    EXPECT_EQ(TextOf("cash"), "€$ 900") << "back to the cash last read";
    EXPECT_FALSE(BankShown());
    RunFrames(11, 0.1);
    EXPECT_EQ(TextOf("cash"), "€$ 5");
    EXPECT_EQ(Errors(), "");
}

TEST_F(MoneyRow, ThePollEndsWhenTheRowsPanelIsGone) {
    SpawnPlayer();
    // 2.1 seconds allow the read at the start and those due after one and two seconds, hence at
    // least 3.
    RunFrames(21, 0.1);
    size_t reads = CashReads();
    EXPECT_GE(reads, 3u) << "one at the start, then once a second";
    Engine::InkWidget* row = Row();
    ASSERT_NE(row, nullptr);
    // Taking the panel out of the widget tree is the one signal the poll gets here; the session
    // goes on and the player stays.
    row->Reparent(nullptr);
    RunFrames(50, 0.1);
    EXPECT_LE(CashReads(), reads + 1) << "at most the poll already due";
    // A new base count, because a poll already scheduled may have read once more. The five seconds
    // that follow must add nothing.
    size_t last = CashReads();
    RunFrames(50, 0.1);
    EXPECT_EQ(CashReads(), last);
    EXPECT_EQ(Errors(), "");
}

TEST_F(MoneyRow, TheRowShowsOnlyWhileTheHudIsVisible) {
    SpawnPlayer();
    SetMoney(10, 20);
    Object hud = System(kHud);
    EXPECT_TRUE(CallMethod<bool>(hud, "IsVisible"));
    CallMethodVoid(hud, "SetVisible", false);
    EXPECT_FALSE(CallMethod<bool>(hud, "IsVisible"));
    EXPECT_FALSE(RowShown());
    // New amounts are written into the hidden row without showing it, so the text is up to date
    // when the HUD comes back.
    SetMoney(30, 40);
    EXPECT_FALSE(RowShown());
    EXPECT_EQ(TextOf("cash"), "€$ 30");
    CallMethodVoid(hud, "SetVisible", true);
    EXPECT_TRUE(RowShown());
    EXPECT_EQ(Errors(), "");
}

TEST_F(MoneyRow, OutsideASessionTheBarHasNoRowAndNothingIsPolled) {
    // The session is ended before the player spawns, so the bar is set up outside a session from
    // the start.
    SetActive(false);
    SpawnPlayer();
    RunFrames(30, 0.1);
    // The row must be absent and not merely hidden. Three seconds have passed, enough for several
    // polls, and the count of reads is still zero.
    EXPECT_EQ(Row(), nullptr);
    EXPECT_EQ(CashReads(), 0u);
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame
