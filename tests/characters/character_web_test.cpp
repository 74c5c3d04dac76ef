// The character screen's web twin: when the page serves, what it is sent, how an unanswered or
// reloaded page is handled, and the page's commands on the list.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/engine/session_state.h"
#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

// The head holds the account's slot limit, 3, and records follow split by "~". A record's fields
// are id, name, surname, gender, backstory, appearance, last played, origin and public id. The
// three records differ on purpose: 8 has an appearance and public id 501, 9 has a backstory, no
// appearance and public id 0, and 10 ends after an empty origin, with no public id at all.
const char* const kThree = "LIST|3~8|Ann|Lee|f||a:1:2|0|japan|501~9|Bo|Kay|m|Был таксистом||0|texas|0~10|Cy|Ray|m||||";
const char* const kPress = "ui_menu_onpress";

struct Emitted {
    std::string event;
    std::string data;
};

class CharacterWeb : public CharacterSuite {
protected:
    // Both answers must be in place before the screen opens. A test that wants a page that is not
    // ready or has lost its focus programs the answer again.
    void SetUp() override {
        CharacterSuite::SetUp();
        Program("VantorelUI_IsReady", ScriptVM::Answer::Value(true));
        Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(true));
    }

    void Web(const std::string& event, const std::string& data) { Bundle().CallMethodVoid(System(), "OnWeb", event, data); }

    // Gives the recorded events in the order they were sent since the last ForgetCalls, each with
    // its JSON text still unparsed.
    std::vector<Emitted> Emits() {
        std::vector<Emitted> emits;
        // The character screen's events; the HUD page's bridge greets the same page.
        for (const ScriptVM::RecordedCall& call : Bundle().CallsOf("VantorelUI_Emit")) {
            const std::string event = call.arguments[0].get<std::string>();
            if (event.starts_with("chars:")) emits.push_back({event, call.arguments[1].get<std::string>()});
        }
        return emits;
    }
    std::vector<std::string> EmittedEvents() {
        std::vector<std::string> events;
        for (const Emitted& emit : Emits()) events.push_back(emit.event);
        return events;
    }
    // The state the page got last.
    nlohmann::json LastState() {
        // Takes the data of the last "chars:" event whatever its name, so after "chars:close" it
        // would be the empty object. With nothing sent, the failure is recorded and a null JSON
        // value comes back, so the caller's comparisons fail too instead of reading past an empty
        // vector.
        std::vector<Emitted> emits = Emits();
        if (emits.empty()) {
            ADD_FAILURE() << "nothing sent to the page";
            return {};
        }
        return nlohmann::json::parse(emits.back().data);
    }
    // Counts the press sound among the sounds played so far; a test that wants the clicks of one
    // step takes the difference of two counts.
    size_t Presses() {
        size_t presses = 0;
        for (const std::string& sound : Engine::PlayedSoundEvents()) presses += sound == kPress;
        return presses;
    }
    // Collects DELETE and SELECT texts alike, in sending order, and leaves out LIST. An empty
    // result therefore also shows that no character was entered.
    std::vector<std::string> Deletes() {
        std::vector<std::string> deletes;
        for (const std::string& text : Sent()) {
            if (text.starts_with("DELETE|") || text.starts_with("SELECT|")) deletes.push_back(text);
        }
        return deletes;
    }
    // The web screen open on the list of three, the page's answer given.
    void OpenOnThree() {
        // The "chars:shown" answer has to come before time moves on, or the page is given up at
        // its fourth check. ForgetCalls comes last, so a test sees only what its own commands send
        // and emit.
        OpenScreen();
        Web("chars:shown", "");
        Server(kThree);
        ForgetCalls();
    }
};

// The popup stays attached while the page draws, so ScreenShown and IsWebScreen are both true.
// Opening sends a state at once, with loaded false and a limit of 3 before any list came; the list
// then arrives as "chars:data", not as a second "chars:open".
TEST_F(CharacterWeb, AReadyPageGetsTheStateAboveAnEmptyInkPopup) {
    OpenScreen();
    EXPECT_TRUE(ScreenShown());
    ASSERT_EQ(EmittedEvents(), std::vector<std::string>{"chars:open"});
    nlohmann::json state = LastState();
    EXPECT_EQ(state["loaded"], false);
    EXPECT_EQ(state["max"], 3);
    EXPECT_TRUE(Ask("IsWebScreen"));
    Server(kThree);
    EXPECT_EQ(EmittedEvents(), (std::vector<std::string>{"chars:open", "chars:data"}));
    EXPECT_EQ(LastState()["loaded"], true);
    EXPECT_EQ(LastState()["chars"].size(), 3u);
}

TEST_F(CharacterWeb, WithoutTheSwitchOrAReadyPageTheInkScreenDraws) {
    const struct {
        const char* what;
        float webui;
        bool ready;
    } cases[] = {{"switch off", 0, true}, {"page not ready", 1, false}};
    for (const auto& c : cases) {
        // TearDown and SetUp are called by hand to give each case a fresh game; TearDown also
        // checks the finished case for script errors. The knob and the ready answer must be set
        // before OpenScreen, which is when the choice between page and ink shows.
        TearDown();
        SetUp();
        Bundle().SetKnob("webui", c.webui);
        Program("VantorelUI_IsReady", ScriptVM::Answer::Value(c.ready));
        OpenScreen();
        Server(kThree);
        EXPECT_TRUE(ScreenShown()) << c.what;
        EXPECT_FALSE(Ask("IsWebScreen")) << c.what;
        EXPECT_TRUE(Emits().empty()) << c.what;
    }
}

TEST_F(CharacterWeb, APageThatDoesNotAnswerByTheFourthCheckIsGivenUpForTheInkScreenASecondLater) {
    OpenScreen();
    // The checks come every 0.5 s, so the fourth falls at 2.0 s: after 1.9 s the page is still
    // waited for, and two more frames of 0.05 s bring the close.
    Step(1.9);
    EXPECT_EQ(EmittedEvents(), std::vector<std::string>{"chars:open"});
    Step(0.1);
    EXPECT_EQ(EmittedEvents(), (std::vector<std::string>{"chars:open", "chars:close"}));
    EXPECT_EQ(Emits().back().data, "{}");
    auto focus = Bundle().CallsOf("VantorelUI_SetFocus");
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].arguments[0], false);
    EXPECT_FALSE(ScreenShown());
    EXPECT_EQ(Logs(), std::vector<std::string>{"the character page did not answer, the ink screen takes over"});
    // The ink screen returns one second after the page was given up. At 0.9 s nothing is shown and
    // no second LIST has gone out; at 1.05 s both have happened.
    Step(0.9);
    EXPECT_FALSE(ScreenShown());
    EXPECT_EQ(Sent(), std::vector<std::string>{"LIST"});
    Step(0.15);
    EXPECT_TRUE(ScreenShown());
    EXPECT_FALSE(Ask("IsWebScreen")) << "the page stays given up for the session";
    EXPECT_EQ(Sent(), (std::vector<std::string>{"LIST", "LIST"}));
    EXPECT_EQ(Emits().size(), 2u);
    // Five seconds would hold ten more checks of the old page, so a check that outlived it would
    // show up as a third event.
    Step(5);
    EXPECT_TRUE(ScreenShown());
    EXPECT_EQ(Emits().size(), 2u) << "the old page's checks ended with it";
}

TEST_F(CharacterWeb, AChoiceWithinTheSecondKeepsTheInkScreenAway) {
    OpenScreen();
    // One frame past the fourth check the page is given up and the ink screen is due a second
    // later. The SELECTED line arrives in that gap, and the two seconds after it run well past the
    // due time without a screen or a second LIST.
    Step(2.05);
    ASSERT_FALSE(ScreenShown());
    Server("SELECTED|8|Ann|Lee|f|||0");
    Step(2);
    EXPECT_FALSE(ScreenShown());
    EXPECT_EQ(Sent(), std::vector<std::string>{"LIST"});
}

TEST_F(CharacterWeb, AnAnsweredPageStaysAndIsOpenedAgainWithinASecondWhenItLostTheFocus) {
    OpenScreen();
    Step(1.0);
    Web("chars:shown", "");
    // Ten checks pass after the answer. They go on running, but find the page focused and send
    // nothing.
    Step(5);
    EXPECT_EQ(EmittedEvents(), std::vector<std::string>{"chars:open"}) << "a focused page is left alone";
    EXPECT_TRUE(ScreenShown());
    ForgetCalls();
    Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(false));
    Step(1.0);
    std::vector<std::string> events = EmittedEvents();
    // One second holds two checks and a reopening comes on every second one, so at least one
    // "chars:open" is due. It carries the full state again, which a reloaded page needs to draw
    // anything.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "chars:open");
    EXPECT_TRUE(LastState().contains("chars"));
    ForgetCalls();
    // Two seconds hold four checks, which gives two reopenings.
    Step(2.0);
    EXPECT_EQ(EmittedEvents(), (std::vector<std::string>{"chars:open", "chars:open"})) << "every second check of four";
}

TEST_F(CharacterWeb, AChoiceClosesThePageAndTakesItsFocus) {
    OpenOnThree();
    // The server's answer ends the screen, not the page's command. The focus must be released with
    // the close, since the page would otherwise keep the input.
    Server("SELECTED|8|Ann|Lee|f|||0");
    EXPECT_EQ(EmittedEvents(), std::vector<std::string>{"chars:close"});
    auto focus = Bundle().CallsOf("VantorelUI_SetFocus");
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].arguments[0], false);
    EXPECT_FALSE(Ask("IsWebScreen"));
}

// Delete on card 0 arms it and the pick of card 1 takes the arm away, one click for each. GetShown
// confirms that the system previews record 9, not only that the page was told so.
TEST_F(CharacterWeb, APickChoosesTheCardDisarmsAndPreviewsIt) {
    OpenOnThree();
    Web("chars:delete", "0");
    Web("chars:pick", "1");
    nlohmann::json state = LastState();
    EXPECT_EQ(state["sel"], 1);
    EXPECT_EQ(state["confirm"], false);
    EXPECT_EQ(state["status"], "");
    EXPECT_TRUE(Describe(Bundle().CallMethod<Object>(System(), "GetShown")).starts_with("9|Bo|Kay|"));
    EXPECT_EQ(Presses(), 2u);
    // Had the arm followed the pick to card 1, this would count as the second press on that card
    // and send DELETE|9.
    Web("chars:delete", "1");
    EXPECT_TRUE(Deletes().empty()) << "the pick disarmed the delete";
}

TEST_F(CharacterWeb, AnEmptyCardOpensTheFormWhileASlotIsFreeAndOnlyRedrawsWhenTheAccountIsFull) {
    OpenOnThree();
    // Slots count from 0, so with three characters slot 3 is the first card past the list. All
    // three slots are taken, hence a redraw without a click and no form.
    Web("chars:pick", "3");
    EXPECT_EQ(EmittedEvents(), std::vector<std::string>{"chars:data"});
    EXPECT_EQ(LastState()["form"]["open"], false);
    EXPECT_FALSE(Flag("formOpen"));
    EXPECT_EQ(Presses(), 0u);

    Server("LIST|3~8|Ann|Lee|f||||");
    ForgetCalls();
    // One character of three leaves slots 1 and 2 empty, and any of them may open the form, not
    // just the first. The count of one click below covers the whole test, as the refused pick made
    // none.
    Web("chars:pick", "2");
    EXPECT_TRUE(Flag("formOpen"));
    EXPECT_EQ(LastState()["form"]["open"], true);
    EXPECT_EQ(LastState()["form"]["step"], 1);
    EXPECT_EQ(Presses(), 1u);
}

// A delete needs two presses on the same card. Card 0 arms, card 1 takes the arm over without
// sending, and the second press on card 1 sends DELETE with that record's id, 9, not its slot.
// Sending drops the arm and the warning at once, without waiting for the server.
TEST_F(CharacterWeb, DeleteArmsThenMovesWithAPressOnAnotherCardAndSendsOnTheArmedOne) {
    OpenOnThree();
    Web("chars:delete", "0");
    EXPECT_TRUE(Deletes().empty());
    nlohmann::json state = LastState();
    EXPECT_EQ(state["sel"], 0);
    EXPECT_EQ(state["confirm"], true);
    EXPECT_EQ(state["status"], "Удаление нельзя отменить");
    // False marks the status as a warning or an error; messages such as the one on entering the
    // city carry true.
    EXPECT_EQ(state["neutral"], false);

    Web("chars:delete", "1");
    EXPECT_TRUE(Deletes().empty()) << "the arm moves";
    EXPECT_EQ(LastState()["sel"], 1);
    EXPECT_EQ(LastState()["confirm"], true);

    Web("chars:delete", "1");
    EXPECT_EQ(Deletes(), std::vector<std::string>{"DELETE|9"});
    EXPECT_EQ(LastState()["confirm"], false);
    EXPECT_EQ(LastState()["status"], "");
    EXPECT_EQ(Presses(), 3u);
}

TEST_F(CharacterWeb, PlayEntersWithTheCardsCharacterAndSaysSo) {
    OpenOnThree();
    // Slot 2 is the third record, so the text sent carries its id, 10.
    Web("chars:play", "2");
    EXPECT_EQ(Deletes(), std::vector<std::string>{"SELECT|10"});
    nlohmann::json state = LastState();
    EXPECT_EQ(state["status"], "Вход в город…");
    EXPECT_EQ(state["neutral"], true);
    EXPECT_EQ(Presses(), 1u);
}

TEST_F(CharacterWeb, SlotsThatAreNoWholeNumberOrOutsideTheListAreIgnored) {
    OpenOnThree();
    for (const char* event : {"chars:play", "chars:delete", "chars:pick"}) {
        // Only plain digits count as a slot. "1.0", " 1" and "1e0" would all be 1 to a lenient
        // parser, and an empty text could pass for 0, the first card.
        for (const char* slot : {"", "x", "1.0", "1.5", " 1", "-1", "1e0", "null"}) {
            Web(event, slot);
            EXPECT_TRUE(Emits().empty()) << event << " " << slot;
        }
    }
    // Slot 3 lies just past the three records. The pick is left out here because an empty card is
    // a valid pick and answers with a redraw.
    for (const char* event : {"chars:play", "chars:delete"}) Web(event, "3");
    EXPECT_TRUE(Emits().empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Presses(), 0u);
}

TEST_F(CharacterWeb, TheListsCommandsWaitWhileTheFormIsOpenAndTheFormsWhileItIsClosed) {
    OpenOnThree();
    // With the form closed, its commands must leave the draft as it was: the body stays male and
    // the step stays 1.
    Web("chars:body", "f");
    Web("chars:next", "");
    EXPECT_FALSE(Flag("draftFemale"));
    EXPECT_EQ(Field("formStep"), 1);
    // Writing the field opens the form without a click or a redraw, so the counts below still
    // start at zero.
    SetFlag("formOpen", true);
    Web("chars:play", "0");
    // Delete is sent twice because a first press only arms; a single one could never show up among
    // the sent texts.
    Web("chars:delete", "0");
    Web("chars:delete", "0");
    Web("chars:pick", "1");
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Emits().empty());
    EXPECT_EQ(Presses(), 0u);
}

// The steps run in order on one form: the draft supplies the names that let Next through, and Back
// undoes that step. "mars" is no known origin, so it neither clicks nor redraws, while typing and
// Back redraw silently.
TEST_F(CharacterWeb, TheFormsCommandsRedrawAndClickExceptTypingAndBack) {
    OpenOnThree();
    SetFlag("formOpen", true);
    const struct {
        const char* event;
        const char* data;
        size_t presses;
    } steps[] = {
        {"chars:draft", "Анна\nЛи\n", 0},   {"chars:body", "f", 1},   {"chars:next", "", 1},
        {"chars:origin", "mars", 0},        {"chars:origin", "haiti", 1}, {"chars:back", "", 0},
    };
    for (const auto& step : steps) {
        // The calls are forgotten before each step, so after the loop the last state is the one
        // sent by Back.
        ForgetCalls();
        const size_t before = Presses();
        Web(step.event, step.data);
        EXPECT_EQ(Presses() - before, step.presses) << step.event << " " << step.data;
        const bool refused = std::string(step.data) == "mars";
        EXPECT_EQ(EmittedEvents(), refused ? std::vector<std::string>{} : std::vector<std::string>{"chars:data"}) << step.event;
    }
    nlohmann::json form = LastState()["form"];
    EXPECT_EQ(form["name"], "Анна");
    EXPECT_EQ(form["female"], true);
    EXPECT_EQ(form["origin"], "haiti");
    EXPECT_EQ(form["step"], 1) << "Next led to step 2, Back to step 1";
}

// The yaw changes by 0.6 of the dragged degrees, so 10 gives 6 and -2.5 gives -1.5. "nan" and
// "inf" must be refused, as one such value would stay in the yaw through later additions; "1e3" is
// refused as well, though it reads as 1000.
TEST_F(CharacterWeb, TheDragTurnsTheFigureBySixTenthsOfItsDegreesAndMalformedTurnsAreIgnored) {
    OpenOnThree();
    const struct {
        const char* data;
        float turn;
    } cases[] = {
        {"10", 6}, {"-2.5", -1.5}, {"0.1", 0.06}, {"nan", 0}, {"inf", 0}, {"-inf", 0}, {"1e3", 0}, {"", 0}, {"x", 0}, {"1.2.3", 0},
    };
    for (const auto& c : cases) {
        // The yaw is read anew for each case because accepted turns add up. The tolerance covers
        // the rounding of float differences.
        const float before = Bundle().CallMethod<float>(System(), "PreviewYaw");
        Web("chars:turn", c.data);
        EXPECT_NEAR(Bundle().CallMethod<float>(System(), "PreviewYaw") - before, c.turn, 1e-4) << c.data;
    }
    // Turning is neither a redraw nor a click, so a drag sends no state back to the page.
    EXPECT_TRUE(Emits().empty());
    EXPECT_EQ(Presses(), 0u);
}

TEST_F(CharacterWeb, QuitEndsTheGame) {
    OpenOnThree();
    Web("chars:quit", "");
    EXPECT_EQ(Bundle().CallsOf("NetworkGameSystem.QuitGame").size(), 1u);
    EXPECT_EQ(Presses(), 1u);
}

TEST_F(CharacterWeb, TheStateCarriesEveryKeyWithTheScreensTexts) {
    OpenOnThree();
    Web("chars:pick", "1");
    nlohmann::json state = LastState();
    std::vector<std::string> keys;
    // The JSON object iterates its keys in sorted order, so the expected list is alphabetical, and
    // an added or dropped key fails here.
    for (const auto& [key, value] : state.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"chars", "confirm", "empty", "form", "hint", "loaded", "max", "neutral", "origins", "rules",
                                              "sel", "status"}));
    // Record 8 has an appearance, shown as its own look, and no backstory, which the standard
    // sentence replaces.
    EXPECT_EQ(state["chars"][0], (nlohmann::json{{"pid", "#501"}, {"name", "Ann Lee"}, {"origin", "Япония"}, {"body", "Женское"},
                                                 {"look", "своя"}, {"story", "Прошлое этого человека пока никому не известно."}}));
    // Record 9 is the opposite case: public id 0 becomes "#-", an empty appearance the base look,
    // and its backstory is shown as written.
    EXPECT_EQ(state["chars"][1], (nlohmann::json{{"pid", "#-"}, {"name", "Bo Kay"}, {"origin", "Республика Техас"}, {"body", "Мужское"},
                                                 {"look", "базовая"}, {"story", "Был таксистом"}}));
    EXPECT_EQ(state["chars"][2]["origin"], "Неизвестно");
    EXPECT_EQ(state["form"], (nlohmann::json{{"open", false}, {"step", 1}, {"name", ""}, {"surname", ""}, {"female", false}, {"story", ""},
                                             {"origin", ""}}));
    ASSERT_EQ(state["origins"].size(), 14u);
    // A braced pair of plain strings makes a JSON array of two, so an origin is sent as an id and
    // its label, in a fixed order.
    EXPECT_EQ(state["origins"][0], (nlohmann::json{"nightcity", "Найт-Сити"}));
    EXPECT_EQ(state["origins"][13], (nlohmann::json{"eec", "Европейское экономическое сообщество"}));
    const std::string stepOne =
        "Имя и фамилия: от 2 до 20 букв, без ников и цифр. Их видят другие игроки.\nДо трёх персонажей на один аккаунт Steam.";
    EXPECT_EQ(state["hint"], stepOne);
    EXPECT_EQ(state["rules"], stepOne + "\nВнешность настраивается в редакторе игры и сохраняется на сервере.");
    EXPECT_EQ(state["empty"], (nlohmann::json{"Нет персонажей", "Создайте своего первого жителя Найт-Сити",
                                              "Имя и фамилия видны другим игрокам. Внешность настраивается в редакторе игры и сохраняется на "
                                              "сервере."}));

    SetFlag("formOpen", true);
    // Next is refused without valid names, so the draft must come first. The hint then changes
    // with the step, while the rules keep the text of step one.
    Web("chars:draft", "Анна\nЛи");
    Web("chars:next", "");
    ASSERT_EQ(LastState()["form"]["step"], 2);
    EXPECT_EQ(LastState()["hint"],
              "Происхождение видно в досье персонажа.\n«Продолжить» откроет редактор внешности игры: лицо, причёска, кожа, глаза, "
              "татуировки, импланты. «Принять» в редакторе создаёт персонажа.");
    EXPECT_EQ(LastState()["rules"], stepOne + "\nВнешность настраивается в редакторе игры и сохраняется на сервере.");
}

TEST_F(CharacterWeb, MarkupQuotesAndControlCharactersInNamesReachThePageAsTheyAre) {
    OpenScreen();
    Web("chars:shown", "");
    // Quotes, a backslash and bytes below 0x20 must be escaped in the JSON. Left raw, they would
    // make the parse in LastState throw or alter the text.
    const std::string name = "<b>\"Ан\\на\"</b>";
    const std::string surname = std::string("Ли\x01\x1f") + "\x7f";
    Server("LIST|3~8|" + name + "|" + surname + "|f|строка\tодна\r|||");
    nlohmann::json state = LastState();
    ASSERT_EQ(state["chars"].size(), 1u);
    EXPECT_EQ(state["chars"][0]["name"], name + " " + surname);
    EXPECT_EQ(state["chars"][0]["story"], "строка одна ") << "tab and carriage return become spaces";
    SetFlag("formOpen", true);
    // The first two lines become name and surname, and the rest, with its line break, the
    // backstory.
    Web("chars:draft", "</script>\n\"x\"\nпервая\nвторая");
    nlohmann::json form = LastState()["form"];
    EXPECT_EQ(form["name"], "</script>");
    EXPECT_EQ(form["surname"], "\"x\"");
    EXPECT_EQ(form["story"], "первая\nвторая");
}

TEST_F(CharacterWeb, TheStatusFollowsTheListTheFormAndTheServer) {
    OpenOnThree();
    Server("ERROR|Сервер занят");
    EXPECT_EQ(LastState()["status"], "Сервер занят");
    EXPECT_EQ(LastState()["neutral"], false);

    SetFlag("formOpen", true);
    Web("chars:next", "");
    EXPECT_EQ(LastState()["status"], "Имя и фамилия: от 2 до 20 букв, без цифр и символов") << "the form shows its last error";
    EXPECT_EQ(LastState()["neutral"], false);

    SetFlag("formOpen", false);
    Server("CREATED|12|Dee|Vo|f||||nusa|77");
    // The pick forces a redraw, so the status is read from a fresh state. The creation's message
    // replaces the earlier server error and survives the pick; its number is the last field of the
    // CREATED line, not the id 12.
    Web("chars:pick", "0");
    EXPECT_EQ(LastState()["status"], "Персонаж создан. Ваш ID: #77");
    EXPECT_EQ(LastState()["neutral"], true);
}

TEST_F(CharacterWeb, AnOpenFormIsShownWithItsLastErrorAsTheStatus) {
    // Form and error are set before the screen opens, so the very first "chars:open" has to carry
    // them.
    SetFlag("formOpen", true);
    SetText("lastError", "Имя занято");
    OpenScreen();
    nlohmann::json state = LastState();
    EXPECT_EQ(state["form"]["open"], true);
    EXPECT_EQ(state["form"]["step"], 1);
    EXPECT_EQ(state["status"], "Имя занято");
    EXPECT_EQ(state["neutral"], false);
}

// The chosen slot is a position, not an id. Slot 2 survives a list of three, falls to 0 when one
// record is left, and goes to 1 after CREATED because id 12 stands second in the next list.
TEST_F(CharacterWeb, TheListViewChoosesTheCreatedCharacterElseKeepsTheCardAndFallsBackToTheFirst) {
    OpenOnThree();
    Web("chars:pick", "2");
    Server("LIST|3~8|Ann|Lee|f||||~9|Bo|Kay|m||||~10|Cy|Ray|m||||");
    EXPECT_EQ(LastState()["sel"], 2) << "kept";
    Server("LIST|3~8|Ann|Lee|f||||");
    EXPECT_EQ(LastState()["sel"], 0) << "beyond the list";
    Server("CREATED|12|Dee|Vo|f||||nusa|77");
    Server("LIST|3~8|Ann|Lee|f||||~12|Dee|Vo|f||||nusa|77");
    EXPECT_EQ(LastState()["sel"], 1) << "the character just created";
}

TEST_F(CharacterWeb, AnArmedDeletesWarningStaysOutOfTheFormOpenedByAnEmptyCard) {
    OpenScreen();
    Web("chars:shown", "");
    Server("LIST|3~8|Ann|Lee|f||||");
    Web("chars:delete", "0");
    ASSERT_EQ(LastState()["status"], "Удаление нельзя отменить");
    // Slot 1 is an empty card with one character of three. The form shows the last error as its
    // status, so the delete warning must not be left there.
    Web("chars:pick", "1");
    ASSERT_TRUE(Flag("formOpen"));
    EXPECT_EQ(LastState()["status"], "");
    EXPECT_EQ(Text("lastError"), "");
}

TEST_F(CharacterWeb, TheCreatedCharactersStatusAndCardLastUntilTheListChanges) {
    OpenScreen();
    Web("chars:shown", "");
    Server("LIST|3~8|Ann|Lee|f||||~9|Bo|Kay|m||||");
    Server("CREATED|12|Dee|Vo|f||||nusa|77");
    const char* const created = "LIST|3~8|Ann|Lee|f||||~9|Bo|Kay|m||||~12|Dee|Vo|f||||nusa|77";
    Server(created);
    EXPECT_EQ(LastState()["sel"], 2);
    EXPECT_EQ(LastState()["status"], "Персонаж создан. Ваш ID: #77");
    EXPECT_EQ(LastState()["neutral"], true);
    Web("chars:pick", "0");
    // A list with the same records does not count as a change, so the message remains although
    // another card was picked since.
    Server(created);
    EXPECT_EQ(LastState()["status"], "Персонаж создан. Ваш ID: #77") << "the same list again, as when the screen reopens";

    Web("chars:delete", "0");
    Web("chars:delete", "0");
    ASSERT_EQ(Deletes(), std::vector<std::string>{"DELETE|8"});
    // Record 8 is gone, which ends the message. If the creation were still remembered, the choice
    // would jump to id 12 in slot 1; instead slot 0 is kept, now holding record 9.
    Server("LIST|3~9|Bo|Kay|m||||~12|Dee|Vo|f||||nusa|77");
    EXPECT_EQ(LastState()["status"], "");
    EXPECT_EQ(LastState()["sel"], 0) << "the card pressed last, not the one created earlier";

    Server("CREATED|13|Eva|Ro|f||||eec|88");
    // Id 13 stands third, so the new creation moves the choice to slot 2 and brings its own
    // number, 88.
    Server("LIST|3~8|Ann|Lee|f||||~12|Dee|Vo|f||||nusa|77~13|Eva|Ro|f||||eec|88");
    EXPECT_EQ(LastState()["sel"], 2);
    EXPECT_EQ(LastState()["status"], "Персонаж создан. Ваш ID: #88") << "the next creation";
}

}  // namespace
}  // namespace Characters
