// The ink character screen: its frame over the game, the list page's cards, buttons and dossier,
// and the creation form drawn from the system's draft.
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/name_pool.h"
#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

using Engine::Handle;
using Engine::InkWidget;

// Drives the character screen from both sides: server lines go in through Server, and clicks,
// presses, hovers and mouse moves are raised on its widgets. The tests then read the visible
// widgets, the page controllers, the system's draft fields and the commands sent. A test opens the
// screen first, and that alone sends LIST, so it heads each expected list of commands. This sample
// allows three characters and holds two: Ann has a backstory and a base appearance, while Bo has
// no backstory and an appearance of his own.
const char* const kTwo = "LIST|3~8|Ann|Lee|f|Was a medic||0|japan|1234~9|Bo|Kay|m||eyes:1:2|0|texas|77";
constexpr int32_t kModalPopup = 7;

// Finds the field by name in the object's type and returns a reference straight into the object's
// memory. T must be the field's real type, since the cast checks nothing, and the reference lasts
// only as long as the object.
template <class T>
T& PropertyOf(const Object& object, const char* name) {
    const Engine::Property* property = object->GetType()->FindProperty(name);
    EXPECT_NE(property, nullptr) << name;
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object.Get()) + property->offset);
}

// Compares within 1e-4, because the expected colours are rounded decimals. Alpha is left out.
bool SameColour(const Engine::HDRColor& a, const Engine::HDRColor& b) {
    return std::abs(a.Red - b.Red) < 1e-4 && std::abs(a.Green - b.Green) < 1e-4 && std::abs(a.Blue - b.Blue) < 1e-4;
}

const Engine::HDRColor kCyan{0.368627f, 0.964706f, 1.0f, 1};
const Engine::HDRColor kRed{1.1761f, 0.3809f, 0.3476f, 1};
const Engine::HDRColor kYellow{1.1192f, 0.8441f, 0.2565f, 1};

class InkCharacterScreen : public CharacterSuite {
protected:
    // Looks the popup up afresh at each call, by its script type name, so a test never holds on to
    // a screen that has closed.
    Object Screen() {
        for (const Handle<Engine::InkPopup>& popup : Engine::AttachedPopups()) {
            if (popup->GetType()->Name() == "Vantorel.Characters.VantorelCharacterScreen") return Object(popup);
        }
        ADD_FAILURE() << "no character screen";
        return {};
    }
    // Finds visible widgets only, so a hidden widget gives null just as a missing one does.
    // Visible and the "not shown" answers below rest on this.
    static Handle<InkWidget> Widget(const char* name) { return Engine::FindVisibleWidget(Engine::CName(name)); }
    static bool Visible(const char* name) { return Widget(name).Get() != nullptr; }
    // The assertion leaves only this helper: when the widget is not showing, the test is marked
    // failed but runs on.
    void Click(const char* name) {
        Handle<InkWidget> widget = Widget(name);
        ASSERT_TRUE(widget) << name;
        Engine::Click(*widget.Get());
    }
    // The texts of a widget's own children, in order.
    static std::vector<std::string> Texts(const char* name) {
        std::vector<std::string> texts;
        Handle<InkWidget> widget = Widget(name);
        auto* compound = dynamic_cast<Engine::InkCompoundWidget*>(widget.Get());
        // A hidden widget gives this marker rather than an empty list, so it can't pass for a
        // shown widget without texts.
        if (!compound) return {"not shown"};
        for (const Handle<InkWidget>& child : compound->children) {
            if (auto* text = dynamic_cast<Engine::InkText*>(child.Get())) texts.push_back(text->text);
        }
        return texts;
    }
    static std::string Shown(const char* name) {
        auto* text = dynamic_cast<Engine::InkText*>(Widget(name).Get());
        return text ? text->text : "not shown";
    }
    // Goes through two fields, from the screen to the page and from the page to the controller. It
    // doesn't search visible widgets, so it takes field names such as "deleteButton", where Click
    // takes the widget's name "delete".
    Engine::InkController& Controller(const char* page, const char* field) {
        Object owner = PropertyOf<Object>(Screen(), page);
        return *static_cast<Engine::InkController*>(PropertyOf<Object>(owner, field).Get());
    }
    bool Disabled(const char* button) { return Controller("list", button).disabled; }
    // The frame of a card (its cell in the foreground).
    static Engine::InkImage& Frame(const char* card) {
        auto* compound = static_cast<Engine::InkCompoundWidget*>(Widget(card).Get());
        return *static_cast<Engine::InkImage*>(compound->children[1].Get());
    }
};

// The screen names "vantorel_none" as its close action. Releasing that action, like the usual
// cancel and back, must still leave the screen up.
TEST_F(InkCharacterScreen, ThePopupBlocksTheGameWithoutEffectsAndNoKeyClosesIt) {
    OpenScreen();
    Object screen = Screen();
    const struct {
        const char* member;
        bool expected;
    } asks[] = {{"UseCursor", true}, {"IsBlocking", true}, {"UseVignette", false}, {"UseTimeDilation", false}, {"UseBackgroundBlur", false}};
    for (const auto& ask : asks) EXPECT_EQ(Bundle().CallMethod<bool>(screen, ask.member), ask.expected) << ask.member;
    EXPECT_EQ(Engine::NamePool::Text(Bundle().CallMethod<Engine::CName>(screen, "GetCloseAction")), std::string("vantorel_none"));
    for (const char* action : {"cancel", "back", "vantorel_none"}) {
        Engine::ReleaseUiAction(action);
        EXPECT_TRUE(ScreenShown()) << action;
    }
}

// The engine's record of changes accumulates: one push after opening, then still only two entries
// after the list and the selection, so the list's arrival pushed nothing more. A missing pop would
// leave the game in the popup's context.
TEST_F(InkCharacterScreen, TheModalPopupContextIsPushedOnceWhileShownAndPoppedOnceAtTheClose) {
    OpenScreen();
    std::vector<Engine::GameContextChange> changes = Engine::GameContextChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].pushed);
    EXPECT_EQ(changes[0].context, kModalPopup);
    Server(kTwo);
    Server("SELECTED|8|Ann|Lee|f||||japan|1234");
    EXPECT_FALSE(ScreenShown());
    changes = Engine::GameContextChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].pushed);
    EXPECT_EQ(changes[1].context, kModalPopup);
}

// The yaw is read from the system and not from the screen, so it can still be checked after the
// screen has closed.
TEST_F(InkCharacterScreen, ALeftPressOnTheTurnZoneTurnsTheFigureWithTheHorizontalMovesUntilTheRelease) {
    OpenScreen();
    Server(kTwo);
    auto yaw = [&] { return Bundle().CallMethod<float>(System(), "PreviewYaw"); };
    Engine::RaiseAxisInput(Engine::kMouseX, 10);
    EXPECT_FLOAT_EQ(yaw(), 0) << "no press yet";
    Engine::Press(*Widget("turnzone").Get());
    Engine::RaiseAxisInput(Engine::kMouseX, 10);
    Engine::RaiseAxisInput(Engine::kMouseY, 30);
    Engine::RaiseAxisInput(Engine::kMouseX, -2.5f);
    // Only the moves during the press count: (10 - 2.5) * 0.6 = 4.5. The earlier 10 and the
    // vertical 30 add nothing.
    EXPECT_FLOAT_EQ(yaw(), 4.5f) << "the horizontal moves times 0.6";
    // The release arrives as a general key event and not on the widget, so the turn ends wherever
    // the pointer is.
    Engine::RaiseKeyInput(1, false);
    Engine::RaiseAxisInput(Engine::kMouseX, 10);
    EXPECT_FLOAT_EQ(yaw(), 4.5f) << "released";
    // Closes the screen in the middle of a press, with no release, to show that the mouse
    // listening ends with the screen.
    Engine::Press(*Widget("turnzone").Get());
    Server("SELECTED|8|Ann|Lee|f||||japan|1234");
    ASSERT_FALSE(ScreenShown());
    Engine::RaiseAxisInput(Engine::kMouseX, 10);
    EXPECT_FLOAT_EQ(yaw(), 4.5f) << "a closed screen hears no mouse";
}

TEST_F(InkCharacterScreen, TheListShowsThreeCardsWithTheCharactersAndTheChosenOneInCyan) {
    OpenScreen();
    Server(kTwo);
    EXPECT_EQ(Shown("heading"), "Выбор персонажа");
    // The tops are 270 apart and a card is 240 high, which leaves gaps of 30.
    const float ys[] = {450, 720, 990};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "slot" + std::to_string(i);
        Handle<InkWidget> card = Widget(name.c_str());
        ASSERT_TRUE(card) << name;
        EXPECT_EQ(card->margin.left, 160) << name;
        EXPECT_EQ(card->margin.top, ys[i]) << name;
        EXPECT_EQ(card->size.X, 1320) << name;
        EXPECT_EQ(card->size.Y, 240) << name;
    }
    EXPECT_EQ(Texts("slot0"), (std::vector<std::string>{"01", "Ann Lee", "Женское тело   Внешность: базовая", "ID #1234   Япония"}));
    EXPECT_EQ(Texts("slot1"), (std::vector<std::string>{"02", "Bo Kay", "Мужское тело   Внешность: своя", "ID #77   Республика Техас"}));
    EXPECT_EQ(Texts("slot2"), (std::vector<std::string>{"03", "Пустой слот", "Нажмите, чтобы создать персонажа", ""}));
    // Nothing has been clicked yet: the first character is chosen as soon as the list arrives.
    EXPECT_TRUE(SameColour(Frame("slot0").tint, kCyan));
    EXPECT_TRUE(SameColour(Frame("slot1").tint, kRed));
    EXPECT_FALSE(Disabled("createButton"));
    EXPECT_FALSE(Disabled("deleteButton"));
    EXPECT_FALSE(Disabled("playButton"));
    EXPECT_EQ(Shown("dossiername"), "Ann Lee");
    EXPECT_EQ(Shown("dossiermeta"), "ID #1234   Япония   Женское тело");
    EXPECT_EQ(Shown("dossierstory"), "Was a medic");
    EXPECT_FALSE(Visible("empty"));
    Click("slot1");
    EXPECT_TRUE(SameColour(Frame("slot1").tint, kCyan));
    EXPECT_TRUE(SameColour(Frame("slot0").tint, kRed));
    EXPECT_EQ(Shown("dossiername"), "Bo Kay");
    // Bo's backstory field is empty, so the dossier shows a stock sentence instead.
    EXPECT_EQ(Shown("dossierstory"), "Прошлое этого человека пока никому не известно.");
}

// The list's first number is the account's maximum. It decides how many cards show, and creating
// is barred once the characters reach it: one of one and two of two bar it, one of two and two of
// three do not.
TEST_F(InkCharacterScreen, CardsBeyondTheMaximumAreHiddenAndAFullAccountCannotCreate) {
    const struct {
        const char* list;
        int shown;
        bool createDisabled;
    } cases[] = {
        {"LIST|1~8|Ann|Lee|f||||japan|1", 1, true},
        {"LIST|2~8|Ann|Lee|f||||japan|1", 2, false},
        {"LIST|2~8|Ann|Lee|f||||japan|1~9|Bo|Kay|m||||texas|2", 2, true},
        {"LIST|3~8|Ann|Lee|f||||japan|1~9|Bo|Kay|m||||texas|2", 3, false},
    };
    for (const auto& c : cases) {
        // Gives each case a fresh screen. The first TearDown answers the SetUp that gtest ran, and
        // the last SetUp is answered by gtest's own TearDown, so the pairs stay balanced.
        TearDown();
        SetUp();
        OpenScreen();
        Server(c.list);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Visible(("slot" + std::to_string(i)).c_str()), i < c.shown) << c.list << " slot " << i;
        EXPECT_EQ(Disabled("createButton"), c.createDisabled) << c.list;
    }
}

// The maximum is five, yet the page has only three cards, so the count of shown cards stops there.
TEST_F(InkCharacterScreen, AnEmptyListOfFiveSlotsGivesThreeEmptyCardsAndTheEmptyDossier) {
    OpenScreen();
    Server("LIST|5");
    for (const char* card : {"slot0", "slot1", "slot2"}) {
        ASSERT_TRUE(Visible(card)) << card;
        EXPECT_EQ(Texts(card)[1], "Пустой слот") << card;
        EXPECT_TRUE(SameColour(Frame(card).tint, kRed)) << "no card is chosen";
    }
    EXPECT_FALSE(Disabled("createButton"));
    EXPECT_TRUE(Disabled("deleteButton"));
    EXPECT_TRUE(Disabled("playButton"));
    EXPECT_FALSE(Visible("dossiername"));
    EXPECT_EQ(Texts("empty"), (std::vector<std::string>{"Нет персонажей", "Создайте своего первого жителя Найт-Сити",
                                                        "Имя и фамилия видны другим игрокам. Внешность настраивается в редакторе игры и сохраняется на сервере."}));
    // Disabled buttons are still visible, otherwise Click would fail. The presses reach them and
    // must send nothing.
    Click("delete");
    Click("play");
    EXPECT_EQ(Sent(), std::vector<std::string>{"LIST"}) << "nothing to delete or play";
}

// The server never answers the DELETE here, so Bo stays in the list and stays chosen, and Play
// still sends his id 9. The label is back to its plain text once the delete is sent.
TEST_F(InkCharacterScreen, DeleteArmsOnTheFirstPressAndSendsOnTheSecondAndPlaySelectsTheChosenCard) {
    OpenScreen();
    Server(kTwo);
    Click("slot1");
    Click("delete");
    EXPECT_EQ(Controller("list", "deleteButton").label->text, "Точно удалить?");
    EXPECT_EQ(Shown("status"), "Удаление нельзя отменить");
    EXPECT_EQ(Sent(), std::vector<std::string>{"LIST"});
    Click("delete");
    Click("play");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"LIST", "DELETE|9", "SELECT|9"}));
    EXPECT_EQ(Controller("list", "deleteButton").label->text, "Удалить");
}

// Arming belongs to one choice. Without the reset, coming back to Bo and pressing once would
// delete him with no fresh warning.
TEST_F(InkCharacterScreen, ChoosingAnotherCardDisarmsTheDelete) {
    OpenScreen();
    Server(kTwo);
    Click("slot1");
    Click("delete");
    Click("slot0");
    Click("slot1");
    EXPECT_EQ(Controller("list", "deleteButton").label->text, "Удалить");
    Click("delete");
    EXPECT_EQ(Sent(), std::vector<std::string>{"LIST"}) << "the press after coming back only arms again";
    Click("delete");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"LIST", "DELETE|9"}));
}

TEST_F(InkCharacterScreen, AClickOnAnEmptySlotOpensTheFormWithTheDraftKeptAndCreateStartsAnew) {
    OpenScreen();
    Server(kTwo);
    // Fills the draft directly in the system, so the form must take its inputs from there when it
    // opens.
    SetText("draftName", "Ива");
    SetText("draftSurname", "Лес");
    SetFlag("draftFemale", true);
    Click("slot2");
    EXPECT_TRUE(Flag("formOpen"));
    EXPECT_EQ(Shown("heading"), "Создание персонажа");
    EXPECT_FALSE(Visible("listpage"));
    EXPECT_EQ(Text("draftName"), "Ива");
    EXPECT_EQ(Controller("form", "nameInput").typed, "Ива");
    EXPECT_EQ(Controller("form", "surnameInput").typed, "Лес");
    EXPECT_EQ(Controller("form", "nameInput").maxLength, 20);
    EXPECT_EQ(Controller("form", "storyInput").maxLength, 200);
    // The female body is the draft's choice, so its card is yellow; the other one is red and
    // dimmed to 0.75.
    EXPECT_TRUE(SameColour(Frame("body_f").tint, kYellow));
    EXPECT_TRUE(SameColour(Frame("body_m").tint, kRed));
    EXPECT_EQ(Widget("body_m")->opacity, 0.75f);
    Click("back");
    EXPECT_FALSE(Flag("formOpen"));
    EXPECT_TRUE(Visible("slot0"));
    // Back keeps the draft, but the create button clears it, which is how it differs from clicking
    // an empty slot.
    Click("create");
    EXPECT_TRUE(Flag("formOpen"));
    EXPECT_EQ(Text("draftName"), "");
    EXPECT_EQ(Controller("form", "nameInput").typed, "");
}

TEST_F(InkCharacterScreen, TheTypedNamesGoToTheDraftAndStepTwoLaysTheOriginsOutInRowsOfFour) {
    OpenScreen();
    Server("LIST|3");
    Click("create");
    EXPECT_EQ(Shown("rulestext").rfind("Имя и фамилия: от 2 до 20 букв", 0), 0u);
    // A lone digit breaks the name rule, so Next stays on step 1 and puts the rule in the form's
    // status.
    Controller("form", "nameInput").typed = "1";
    Click("next");
    EXPECT_EQ(Field("formStep"), 1);
    EXPECT_EQ(Shown("formstatus"), "Имя и фамилия: от 2 до 20 букв, без цифр и символов");
    Controller("form", "nameInput").typed = "Ива";
    Controller("form", "surnameInput").typed = "Лес";
    Controller("form", "storyInput").typed = "Жила у моря";
    Click("next");
    EXPECT_EQ(Field("formStep"), 2);
    EXPECT_EQ(Text("draftName"), "Ива");
    EXPECT_EQ(Text("draftSurname"), "Лес");
    EXPECT_EQ(Text("draftBackstory"), "Жила у моря");
    EXPECT_EQ(Controller("form", "nextButton").label->text, "Продолжить");
    EXPECT_FALSE(Visible("name"));
    const int32_t origins = Bundle().CallGlobal<int32_t>("Vantorel.Tests.Characters.TestOriginCount");
    const char* const codes[] = {"nightcity", "nusa", "norcal", "socal", "texas", "aldecaldo", "bakker",
                                 "nomads", "mexico", "haiti", "japan", "china", "ussr", "eec"};
    // The scripts' own count must match the table before the loop indexes it by that count.
    ASSERT_EQ(origins, 14);
    for (int i = 0; i < origins; ++i) {
        const std::string name = std::string("origin_") + codes[i];
        Handle<InkWidget> card = Widget(name.c_str());
        ASSERT_TRUE(card) << name;
        // Column is i % 4 and row is i / 4. The last card, "eec" with i = 13, falls in column 1 of
        // row 3: left 160 + 330 = 490, top 500 + 900 = 1400.
        EXPECT_EQ(card->margin.left, 160 + 330 * (i % 4)) << name;
        EXPECT_EQ(card->margin.top, 500 + 300 * (i / 4)) << name;
        EXPECT_EQ(card->size.X, 300) << name;
        EXPECT_EQ(card->size.Y, 280) << name;
        auto* compound = static_cast<Engine::InkCompoundWidget*>(card.Get());
        // The icon has to be the card's last child, and its texture part has the same name as the
        // card's widget.
        auto* icon = dynamic_cast<Engine::InkImage*>(compound->children.back().Get());
        ASSERT_NE(icon, nullptr) << name;
        EXPECT_EQ(Engine::NamePool::Text(icon->texturePart), name) << name;
    }
    // No origin is chosen yet, so Next only sets the message, and picking a card clears it.
    Click("next");
    EXPECT_EQ(Shown("formstatus"), "Выберите, откуда ваш персонаж");
    Click("origin_japan");
    EXPECT_EQ(Text("draftOrigin"), "japan");
    EXPECT_EQ(Shown("formstatus"), "");
    EXPECT_TRUE(SameColour(Frame("origin_japan").tint, kYellow));
    EXPECT_EQ(Widget("origin_japan")->opacity, 1.0f);
    EXPECT_EQ(Widget("origin_china")->opacity, 0.75f);
    // Hovering lifts the dimming but leaves the frame red, so a hovered card can't be taken for
    // the chosen yellow one.
    Engine::Hover(*Widget("origin_china").Get(), true);
    EXPECT_EQ(Widget("origin_china")->opacity, 1.0f) << "a hovered card is not dimmed";
    EXPECT_TRUE(SameColour(Frame("origin_china").tint, kRed));
    Engine::Hover(*Widget("origin_china").Get(), false);
    EXPECT_EQ(Widget("origin_china")->opacity, 0.75f);
    EXPECT_TRUE(SameColour(Frame("origin_japan").tint, kYellow)) << "the chosen card keeps its colours";
    Click("back");
    EXPECT_EQ(Field("formStep"), 1);
    EXPECT_EQ(Controller("form", "nameInput").typed, "Ива") << "the inputs are filled again from the draft";
}

// The list holds one character, so slot1 is empty and opens the form. Unlike choosing another
// character, this leaves the delete armed, and its warning must come back with the list page
// without showing in the form.
TEST_F(InkCharacterScreen, AnArmedDeletesWarningIsTheListsStatusAndNotTheForms) {
    OpenScreen();
    Server("LIST|3~8|Ann|Lee|f||||");
    Click("slot0");
    Click("delete");
    ASSERT_EQ(Shown("status"), "Удаление нельзя отменить");
    Click("slot1");
    ASSERT_TRUE(Flag("formOpen"));
    EXPECT_EQ(Shown("formstatus"), "");
    Click("back");
    EXPECT_EQ(Shown("status"), "Удаление нельзя отменить") << "still armed";
    EXPECT_EQ(Controller("list", "deleteButton").label->text, "Точно удалить?");
}

// The new id 77 shows once the list with the new character has come. Receiving the same list again
// keeps the message, but a different one clears it, even though the new character is still in it.
TEST_F(InkCharacterScreen, TheCreatedCharactersIdIsTheStatusUntilTheListChanges) {
    OpenScreen();
    Server("LIST|3~8|Ann|Lee|f||||");
    Server("CREATED|12|Dee|Vo|f||||nusa|77");
    const char* const created = "LIST|3~8|Ann|Lee|f||||~12|Dee|Vo|f||||nusa|77";
    Server(created);
    EXPECT_EQ(Shown("status"), "Персонаж создан. Ваш ID: #77");
    EXPECT_TRUE(SameColour(Widget("status")->tint, kCyan));
    Server(created);
    EXPECT_EQ(Shown("status"), "Персонаж создан. Ваш ID: #77") << "the same list again";
    Server("LIST|3~12|Dee|Vo|f||||nusa|77");
    EXPECT_EQ(Shown("status"), "");
}

}  // namespace
}  // namespace Characters
