// The ink player menu: its rows by the asker's role and duty and the target's state, the command
// of each row, the forms and the frisk answer.
#include <algorithm>

#include "platform/engine/ink_popups.h"
#include "platform/engine/item_records.h"
#include "platform/engine/tweak_db.h"
#include "tests/factions/menus_fixture.h"

namespace Factions {
namespace {

// Most tests open the menu on a target, act on a row by its widget name and then compare the
// commands sent and whether the menu is still open.
class PlayerMenu : public MenusSuite {
protected:
    // Item records described by a test outlive its menu, so they are dropped here before the next
    // test can see them.
    void TearDown() override {
        Engine::ForgetItemRecords();
        MenusSuite::TearDown();
    }

    // The menu's texts less the random link caption on the panel's bottom edge.
    Lines MenuTexts() {
        Lines texts = Texts();
        std::erase_if(texts, [](const std::string& text) { return text.starts_with("NC.NET"); });
        return texts;
    }

    // Tells the selection by the colour of the row's first text child. A row that is missing, or
    // has no text, reads as not selected, so pair a negative check with a positive one.
    bool Selected(const std::string& row) {
        Engine::InkWidget* widget = ScriptFace::FindWidget(Screen(), row, true);
        auto* canvas = dynamic_cast<Engine::InkCompoundWidget*>(widget);
        if (!canvas) return false;
        for (const auto& child : canvas->children) {
            if (auto* label = dynamic_cast<Engine::InkText*>(child.Get())) return label->tint.Blue < 0.5f;  // yellow, not cyan
        }
        return false;
    }
};

// Cuffed and wanted at once, which gives police on duty the widest set of rows, among them jail
// and the one that clears the wanted level.
Target Cuffed() {
    Target target;
    target.faction = "Valentinos";
    target.cuffed = true;
    target.wanted = 3;
    return target;
}

struct RoleCase {
    const char* what;
    Target target;
    const char* kind;
    bool duty;
    Lines texts;
};

// The whole list is compared, so the order of the rows, the headings and the absence of other rows
// are all fixed. Being cuffed adds drag, frisk and jail, being wanted adds the row that lifts the
// search, and being off duty leaves the common rows whatever the kind.
TEST_F(PlayerMenu, ShowsTheRowsOfTheAskersRoleUnderTheTargetsNameAndStatus) {
    Target dead;
    dead.dead = true;
    // Led and not wanted: the drag row turns into the release row, and the row that lifts the
    // search goes away.
    Target led = Cuffed();
    led.dragged = true;
    led.wanted = 0;
    const RoleCase cases[] = {
        {"police with a cuffed wanted target", Cuffed(), "police", true,
         {"NCPD FIELD UNIT  CUFF-LINK v2", "Bob Ray  #7", "Valentinos   ·   РОЗЫСК 3*   ·   в наручниках", "NCPD", "Снять наручники",
          "Вести за собой", "Обыскать", "Посадить в камеру", "Выписать штраф", "Изменить розыск", "Снять розыск", "ВСЕМ", "Передать деньги",
          "Показать ID-карту", "Представиться", "Закрыть"}},
        {"police with a led target", led, "police", true,
         {"NCPD FIELD UNIT  CUFF-LINK v2", "Bob Ray  #7", "Valentinos   ·   в наручниках", "NCPD", "Снять наручники", "Отпустить", "Обыскать",
          "Посадить в камеру", "Выписать штраф", "Объявить в розыск", "ВСЕМ", "Передать деньги", "Показать ID-карту", "Представиться", "Закрыть"}},
        {"police with a free target", Target{}, "police", true,
         {"NCPD FIELD UNIT  CUFF-LINK v2", "Bob Ray  #7", "гражданский", "NCPD", "Надеть наручники", "Выписать штраф", "Объявить в розыск", "ВСЕМ",
          "Передать деньги", "Показать ID-карту", "Представиться", "Закрыть"}},
        {"medic with an unconscious target", dead, "medic", true,
         {"TTI MEDTECH  BIOMON", "Bob Ray  #7", "гражданский   ·   без сознания", "TRAUMA TEAM", "Реанимировать", "ВСЕМ", "Передать деньги",
          "Показать ID-карту", "Представиться", "Закрыть"}},
        {"medic with a standing target", Target{}, "medic", true,
         {"TTI MEDTECH  BIOMON", "Bob Ray  #7", "гражданский", "TRAUMA TEAM", "Вылечить", "ВСЕМ", "Передать деньги", "Показать ID-карту",
          "Представиться", "Закрыть"}},
        {"police off duty", Cuffed(), "police", false,
         {"PERSONAL LINK  NC-ID", "Bob Ray  #7", "Valentinos   ·   РОЗЫСК 3*   ·   в наручниках", "ВСЕМ", "Передать деньги", "Показать ID-карту",
          "Представиться", "Закрыть"}},
        {"civilian", Target{}, "", false,
         {"PERSONAL LINK  NC-ID", "Bob Ray  #7", "гражданский", "ВСЕМ", "Передать деньги", "Показать ID-карту", "Представиться", "Закрыть"}},
    };
    for (const RoleCase& role : cases) {
        SCOPED_TRACE(role.what);
        // A new menu for each case, so neither the popup nor the sent commands of the last one
        // carry over.
        SetUp();
        OpenPlayer(role.target, role.kind, role.duty);
        EXPECT_EQ(MenuTexts(), role.texts);
        TearDown();
    }
}

TEST_F(PlayerMenu, TheStatusLineIsRedOnlyWhileTheTargetIsWanted) {
    for (int wanted : {0, 2}) {
        SetUp();
        Target target;
        target.wanted = wanted;
        OpenPlayer(target, "police", true);
        auto* status = dynamic_cast<Engine::InkText*>(ScriptFace::FindWidget(Screen(), "status", true));
        ASSERT_NE(status, nullptr);
        // Both sides are yes or no, so this checks the two directions at once: red when wanted,
        // not red at level 0.
        EXPECT_EQ(status->tint.Red > 1.0f, wanted > 0) << wanted;
        TearDown();
    }
}

// Both rows are checked before and after, because the selection has to leave the old row as well
// as reach the new one.
TEST_F(PlayerMenu, TheFirstRowStartsSelectedAndHoveringSelectsAnother) {
    OpenPlayer(Target{}, "police", true);
    EXPECT_TRUE(Selected("cuff"));
    EXPECT_FALSE(Selected("fine"));
    Engine::Hover(*ScriptFace::FindWidget(Screen(), "fine", true), true);
    EXPECT_TRUE(Selected("fine"));
    EXPECT_FALSE(Selected("cuff"));
}

// A row clicked once, with the exact command it must send and whether the menu outlives the click.
struct ActionCase {
    const char* row;
    const char* kind;
    Target target;
    const char* command;
    bool staysOpen;
};

// Frisk stays open because its answer comes later and is listed in the same menu. The duty flag is
// set for all cases, also for those without a kind, whose rows do not depend on it.
TEST_F(PlayerMenu, EachDirectRowSendsItsCommandAndClosesTheMenuExceptFrisk) {
    Target dead;
    dead.dead = true;
    const ActionCase cases[] = {
        {"cuff", "police", Target{}, "/cuff 7", false},
        {"uncuff", "police", Cuffed(), "/uncuff 7", false},
        {"drag", "police", Cuffed(), "/drag 7", false},
        {"clear", "police", Cuffed(), "/clear 7", false},
        {"frisk", "police", Cuffed(), "/frisk 7", true},
        {"heal", "medic", Target{}, "/heal 7", false},
        {"revive", "medic", dead, "/revive 7", false},
        {"showid", "", Target{}, "/showid 7", false},
        {"introduce", "", Target{}, "/introduce 7", false},
    };
    for (const ActionCase& action : cases) {
        SCOPED_TRACE(action.row);
        SetUp();
        OpenPlayer(action.target, action.kind, true);
        Click(action.row);
        EXPECT_EQ(Sent(), Lines{action.command});
        // The menu's own state is read right after the click, the list of attached popups a frame
        // later.
        EXPECT_EQ(PlayerOpen(), action.staysOpen);
        Wait(kFrame);
        EXPECT_EQ(Engine::AttachedPopups().size(), action.staysOpen ? 1u : 0u);
        TearDown();
    }
}

// The context pushed on opening must be popped exactly once and be the same one, or the player
// would be left with the input context of a menu that is gone.
TEST_F(PlayerMenu, ClosingPushesAndPopsTheModalContextAndSendsNothing) {
    OpenPlayer(Target{}, "", false);
    Click("close");
    Wait(kFrame);
    EXPECT_FALSE(PlayerOpen());
    EXPECT_TRUE(Engine::AttachedPopups().empty());
    EXPECT_TRUE(Sent().empty());
    std::vector<Engine::GameContextChange> changes = Engine::GameContextChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].pushed);
    EXPECT_FALSE(changes[1].pushed);
    EXPECT_EQ(changes[1].context, changes[0].context);
}

// No frame passes between the key and the checks, so here the popup has to be gone at once.
TEST_F(PlayerMenu, EscapeClosesIt) {
    OpenPlayer(Target{}, "", false);
    EXPECT_TRUE(Engine::ReleaseUiAction("cancel"));
    EXPECT_FALSE(PlayerOpen());
    EXPECT_TRUE(Engine::AttachedPopups().empty());
}

// Calls the probe directly because OpenPlayer waits a frame, in which the popup would attach.
// Closing in that gap must cancel the opening, so no context is ever pushed that a later close
// would have to pop.
TEST_F(PlayerMenu, ClosedBeforeItAttachedItNeverStays) {
    ASSERT_TRUE(Bundle().CallGlobal<bool>("Vantorel.Tests.Factions.Menus.TestMenusOpenPlayer", Engine::String("7"), Engine::String("Bob"),
                                          Engine::String(""), 0, false, false, false, Engine::String(""), false));
    Bundle().CallGlobalVoid("Vantorel.Tests.Factions.Menus.TestMenusClosePlayer");
    // Two frames, one more than an opening needs, so that a late attachment would show.
    Wait(kFrame * 2);
    EXPECT_FALSE(PlayerOpen());
    EXPECT_TRUE(Engine::AttachedPopups().empty());
    EXPECT_TRUE(Engine::GameContextChanges().empty());
}

// The answer is a refusal, which lets the caller know that no menu is coming.
TEST_F(PlayerMenu, DoesNotOpenBeforeThePopupLayerIsUp) {
    Engine::SetCustomPopupManagerReady(false);
    EXPECT_FALSE(Bundle().CallGlobal<bool>("Vantorel.Tests.Factions.Menus.TestMenusOpenPlayer", Engine::String("7"), Engine::String("Bob"),
                                           Engine::String(""), 0, false, false, false, Engine::String(""), false));
}

struct FormCase {
    const char* row;
    const char* first;
    const char* second;  // null: the form has no reason
    const char* command;
};

// The number loses all its blanks, inner ones too: "10 000" becomes 10000 and "1 5" becomes 15.
// The reason loses the outer ones and keeps those between words. A reason that is empty or blank
// is replaced by a default of its form, one for the fine and another for the wanted level.
TEST_F(PlayerMenu, AFormSendsItsNumberWithoutBlanksAndItsReasonOrTheDefaultThenCloses) {
    const FormCase cases[] = {
        {"fine", "10 000", "", "/fine 7 10000 нарушение"},
        {"fine", " 500", "  превышение скорости ", "/fine 7 500 превышение скорости"},
        {"wanted", " 3 ", "   ", "/wanted 7 3 без причины"},
        {"wanted", "5", "угон", "/wanted 7 5 угон"},
        {"jail", "1 5", nullptr, "/jail 7 15"},
        {"pay", "2 500", nullptr, "/pay 7 2500"},
    };
    for (const FormCase& form : cases) {
        SCOPED_TRACE(std::string(form.row) + " " + form.first);
        SetUp();
        // A cuffed target is needed for the jail row; with it all four forms can be reached from
        // one menu.
        OpenPlayer(Cuffed(), "police", true);
        Click(form.row);
        EXPECT_TRUE(PlayerOpen()) << "a form keeps the menu";
        // Jail and pay have no reason field, so it must be absent, not just ignored; typing into
        // it is skipped for them below.
        EXPECT_EQ(Count("second"), form.second ? 1 : 0);
        Type("first", form.first);
        if (form.second) Type("second", form.second);
        Click("send");
        EXPECT_EQ(Sent(), Lines{form.command});
        EXPECT_FALSE(PlayerOpen());
        TearDown();
    }
}

TEST_F(PlayerMenu, TheNumberTakesTwelveCharactersAndTheReason120) {
    OpenPlayer(Cuffed(), "police", true);
    Click("fine");
    EXPECT_EQ(Limit("first"), 12);
    EXPECT_EQ(Limit("second"), 120);
}

// Three blanks are no number once the blanks are removed. The reason is filled in to show that it
// does not make up for the number, and the menu stays so the player can correct it.
TEST_F(PlayerMenu, AFormWithoutItsNumberSendsNothingAndStays) {
    OpenPlayer(Cuffed(), "police", true);
    Click("fine");
    Type("first", "   ");
    Type("second", "причина");
    Click("send");
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(PlayerOpen());
}

TEST_F(PlayerMenu, TheFormsPanelCarriesItsTitleInfoAndFields) {
    OpenPlayer(Cuffed(), "police", true);
    Click("wanted");
    for (const char* text : {"FORM 27-B  NCPD DATA", "РОЗЫСК", "Звёзды появятся у разыскиваемого, все офицеры на смене получат ориентировку.",
                             "Уровень 1-5", "Причина", "Отправить"}) {
        EXPECT_TRUE(Shows(text)) << text;
    }
    // Opened over the wanted form without closing it first. The new form has to replace the old
    // one, or two inputs named "first" would stand side by side.
    Click("pay");
    EXPECT_TRUE(Shows("ПЕРЕДАТЬ ДЕНЬГИ"));
    EXPECT_TRUE(Shows("Сумма, €$ наличными"));
    EXPECT_FALSE(Shows("РОЗЫСК")) << "one form at a time";
    EXPECT_EQ(Count("first"), 1);
}

// The answer's records are id|count. The empty record and "broken", which has no count, are
// skipped. The second item has no described record and so falls back to its id.
TEST_F(PlayerMenu, AFriskAnswerListsTheItemsByTheirNamesOrIds) {
    Engine::ItemRecordFacts jacket;
    jacket.displayName = "Кожаная куртка";
    // Described before the menu opens, so that the name is there when the answer is listed.
    Engine::DescribeItemRecord(Engine::TweakDBIdOf("Items.Menus_Jacket"), jacket);
    OpenPlayer(Cuffed(), "police", true);
    Click("frisk");
    Bundle().CallGlobalVoid("Vantorel.Tests.Factions.Menus.TestMenusFrisk", Engine::String("FRISK|Bob Ray~Items.Menus_Jacket|2~~Items.Menus_Nameless|1~broken"));
    Lines texts = MenuTexts();
    // This caption belongs to the panel, not to the list; without it everything after the heading
    // must be an item.
    std::erase(texts, "FORM 27-B  NCPD DATA");
    auto frisk = std::find(texts.begin(), texts.end(), "ОБЫСК");
    ASSERT_NE(frisk, texts.end());
    EXPECT_EQ(Lines(frisk + 1, texts.end()), (Lines{"Кожаная куртка  x2", "Items.Menus_Nameless  x1"}));
}

// Frisk is not clicked here: the answer alone brings up the panel. With no record after the name,
// a line of its own replaces the list.
TEST_F(PlayerMenu, AnEmptyFriskSaysThePocketsAreEmpty) {
    OpenPlayer(Cuffed(), "police", true);
    Bundle().CallGlobalVoid("Vantorel.Tests.Factions.Menus.TestMenusFrisk", Engine::String("FRISK|Bob Ray"));
    EXPECT_TRUE(Shows("ОБЫСК"));
    EXPECT_TRUE(Shows("Карманы пусты"));
}

}  // namespace
}  // namespace Factions
