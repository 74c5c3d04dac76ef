// The creation wizard: the name rule, the origin, the editor that does not open, the CREATE text
// and what the player typed without the server's separators.
#include <string>
#include <vector>

#include "platform/engine/menu_scenarios.h"
#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

const char* const kNameError = "Имя и фамилия: от 2 до 20 букв, без цифр и символов";
const char* const kOriginError = "Выберите, откуда ваш персонаж";

class CharacterWizard : public CharacterSuite {
protected:
    // An open form on step 1 with these names.
    void Draft(const std::string& name, const std::string& surname) {
        // NewCharacter starts the form over at step 1 with an empty origin, so the fields are
        // written after it. It works here before any list came. A failed assertion leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(Ask("NewCharacter"));
        SetText("draftName", name);
        SetText("draftSurname", surname);
    }
    bool Next() { return Ask("WizardNext"); }
    void Web(const std::string& event, const std::string& data) { Bundle().CallMethodVoid(System(), "OnWeb", event, data); }
};

// Length is counted in bytes, from 2 to 40. One Cyrillic letter takes two, so "Я" fits where "J"
// does not, and twenty "Ж" make exactly 40; one more "a" makes 41 and is refused. A hyphen is
// allowed, digits and the listed symbols are not.
TEST_F(CharacterWizard, NamesAreTwoToFortyBytesOfUtf8WithoutDigitsOrSymbols) {
    std::string twentyCyrillic;
    for (int i = 0; i < 20; ++i) twentyCyrillic += "Ж";
    const struct {
        std::string name;
        bool fits;
    } cases[] = {
        {"Я", true},
        {"J", false},
        {"Jo", true},
        {"", false},
        {twentyCyrillic, true},
        {twentyCyrillic + "a", false},
        {std::string(40, 'a'), true},
        {"Ann1", false},
        {"An_n", false},
        {"An@n", false},
        {"An#n", false},
        {"An|n", false},
        {"An~n", false},
        {"Анна-Мария", true},
    };
    for (const auto& c : cases) {
        // Each text is tried in both places with a valid partner, so the outcome rests on that
        // text alone.
        for (bool asSurname : {false, true}) {
            Draft(asSurname ? "Ann" : c.name, asSurname ? c.name : "Lee");
            EXPECT_EQ(Next(), c.fits) << c.name << (asSurname ? " as surname" : " as name");
            EXPECT_EQ(Field("formStep"), c.fits ? 2 : 1) << c.name;
            EXPECT_EQ(Text("lastError"), c.fits ? "" : kNameError) << c.name;
        }
    }
}

TEST_F(CharacterWizard, TheSecondStepNeedsOneOfTheOriginsAndThenOpensTheEditor) {
    Draft("Ann", "Lee");
    ASSERT_TRUE(Next());
    // An origin must match a known id exactly: "Texas" fails where "texas" passes. A refusal also
    // must not start the editor.
    for (const char* origin : {"", "mars", "Texas"}) {
        SetText("draftOrigin", origin);
        EXPECT_FALSE(Next()) << origin;
        EXPECT_EQ(Text("lastError"), kOriginError) << origin;
        EXPECT_FALSE(Ask("IsInMirror"));
    }
    SetText("draftOrigin", "texas");
    EXPECT_TRUE(Next());
    EXPECT_EQ(Text("lastError"), "");
    EXPECT_EQ(Field("formStep"), 3);
    EXPECT_TRUE(Ask("IsInMirror"));
}

TEST_F(CharacterWizard, BackGoesOneStepBackAndFromTheFirstToTheList) {
    Draft("Ann", "Lee");
    ASSERT_TRUE(Next());
    Bundle().CallMethodVoid(System(), "WizardBack");
    EXPECT_EQ(Field("formStep"), 1);
    EXPECT_TRUE(Flag("formOpen"));
    Bundle().CallMethodVoid(System(), "WizardBack");
    EXPECT_FALSE(Flag("formOpen"));
}

TEST_F(CharacterWizard, ANewCharacterNeedsAFreeSlot) {
    // The first number is the slot limit: two characters fill a limit of 2 and leave one slot free
    // under a limit of 3.
    Server("LIST|2~1|Ann|Lee|f||||~2|Bo|Kay|m||||");
    EXPECT_FALSE(Ask("NewCharacter"));
    EXPECT_FALSE(Flag("formOpen"));
    Server("LIST|3~1|Ann|Lee|f||||~2|Bo|Kay|m||||");
    EXPECT_TRUE(Ask("NewCharacter"));
    EXPECT_TRUE(Flag("formOpen"));
}

TEST_F(CharacterWizard, AnEditorThatDoesNotOpenCreatesWithTheBaseLookAndTheTypedTextsWithoutSeparators) {
    OpenScreen();
    Draft("Анна", "Lee");
    SetFlag("draftFemale", true);
    SetText("draftBackstory", "a|b~c\nd");
    SetText("draftAppearance", "hair:0:1");
    ASSERT_TRUE(Next());
    SetText("draftOrigin", "texas");
    // Clears the LIST sent when the screen opened, so the first text found below is the CREATE.
    ForgetCalls();
    // This scenario must be current before Next, as it is what keeps the editor from opening.
    Engine::SwitchMenuScenario(Engine::CName("Vantorel.Tests.Characters.TestBusyScenario"));
    ASSERT_EQ(Engine::CurrentMenuScenario(), "Vantorel.Tests.Characters.TestBusyScenario");
    ASSERT_TRUE(Next());
    Step(0.05);
    EXPECT_FALSE(ScreenShown()) << "the editor takes the screen's place";
    // The editor is asked for 0.3 s after the screen's close report; the check follows 4 s later.
    Step(4.2);
    EXPECT_TRUE(Sent().empty());
    // So far 4.25 s have passed since Next. The check, due about 4.3 s after it, falls within
    // these four frames.
    Step(0.2);
    ASSERT_FALSE(Sent().empty());
    // The backstory loses its "|" and "~" but keeps the line break. The appearance set above is
    // sent empty, since the character gets the base look, and the body is the fixture's
    // CaptureLook answer.
    EXPECT_EQ(Sent()[0], "CREATE|Анна|Lee|f|abc\nd||texas|L:1:m:own");
    EXPECT_TRUE(Flag("draftCreating"));
    ASSERT_TRUE(Message());
    EXPECT_EQ(Message()->message, "Редактор внешности не открылся, персонаж создан с базовой внешностью");
    EXPECT_FLOAT_EQ(Message()->duration, 6.0f);
    Step(0.1);
    EXPECT_TRUE(ScreenShown()) << "the screen opens again";
    EXPECT_EQ(Sent(), (std::vector<std::string>{"CREATE|Анна|Lee|f|abc\nd||texas|L:1:m:own", "LIST"}));
}

// Unlike typed text, which loses only the separator characters, a body or appearance holding one
// is dropped whole, as a part of it would be of no use. The rest of the record is still sent.
TEST_F(CharacterWizard, ABodyOrAppearanceWithASeparatorGoesEmptyAndIsLogged) {
    const struct {
        const char* appearance;
        const char* body;
        const char* sent;
        std::vector<std::string> logs;
    } cases[] = {
        {"hair:0:1", "L:1:m:x", "CREATE|Ann|Lee|m|||nusa|L:1:m:x", {}},
        {"", "L:1|m", "CREATE|Ann|Lee|m|||nusa|", {"the body holds a field or record separator and is sent empty"}},
        {"", "L:1~m", "CREATE|Ann|Lee|m|||nusa|", {"the body holds a field or record separator and is sent empty"}},
    };
    for (const auto& c : cases) {
        ForgetCalls();
        Program("NetworkGameSystem.CaptureLook", ScriptVM::Answer::Value(c.body));
        SpawnPlayer();
        Draft("Ann", "Lee");
        SetText("draftOrigin", "nusa");
        // Calling RequestCreate directly skips the steps and the editor. The body comes from
        // CaptureLook, so its answer and the player must be set up before this.
        Bundle().CallMethodVoid(System(), "RequestCreate");
        EXPECT_EQ(Sent(), std::vector<std::string>{c.sent}) << c.body;
        EXPECT_EQ(Logs(), c.logs) << c.body;
        Engine::RemoveLocalPlayer();
    }
    ForgetCalls();
    SpawnPlayer();
    Draft("Ann", "Lee");
    SetText("draftAppearance", "hair:0:1|x~y");
    Program("NetworkGameSystem.CaptureLook", ScriptVM::Answer::Value("L:1:m:x"));
    Bundle().CallMethodVoid(System(), "RequestCreate");
    // The origin is empty too, because Draft began a new form after the loop's last one.
    EXPECT_EQ(Sent(), std::vector<std::string>{"CREATE|Ann|Lee|m||||L:1:m:x"});
    EXPECT_EQ(Logs(), std::vector<std::string>{"the appearance holds a field or record separator and is sent empty"});
}

TEST_F(CharacterWizard, AnErrorDuringCreationReopensTheFormOnItsFirstStepAndTheListEndsTheCreation) {
    Draft("Ann", "Lee");
    SetText("draftOrigin", "nusa");
    // Back from step 1 closes the form, so finding it open later proves that the error reopened
    // it.
    Bundle().CallMethodVoid(System(), "WizardBack");
    Bundle().CallMethodVoid(System(), "RequestCreate");
    ASSERT_TRUE(Flag("draftCreating"));
    Server("ERROR|Имя занято");
    EXPECT_FALSE(Flag("draftCreating"));
    EXPECT_TRUE(Flag("formOpen"));
    EXPECT_EQ(Field("formStep"), 1);
    EXPECT_EQ(Text("lastError"), "Имя занято");
    EXPECT_EQ(Text("draftName"), "Ann") << "the form keeps what was typed";

    // The second attempt ends with a list instead of an error, which closes the form and clears
    // the draft that the error had kept.
    Bundle().CallMethodVoid(System(), "RequestCreate");
    Server("LIST|3~9|Ann|Lee|m||||");
    EXPECT_FALSE(Flag("draftCreating"));
    EXPECT_FALSE(Flag("formOpen"));
    EXPECT_EQ(Text("draftName"), "");
    EXPECT_EQ(Text("lastError"), "");
}

// Only the first two line breaks separate fields; later ones belong to the backstory, blank lines
// included. The cases share one form, so "Ann" alone also shows that a missing line empties the
// surname and backstory left by an earlier draft.
TEST_F(CharacterWizard, ThePagesDraftTakesTwoLinesOfNamesAndKeepsTheBackstorysLines) {
    const struct {
        const char* draft;
        const char* name;
        const char* surname;
        const char* backstory;
    } cases[] = {
        {"Ann\nLee\nline one\n\nline three", "Ann", "Lee", "line one\n\nline three"},
        {"Ann\nLee\n", "Ann", "Lee", ""},
        {"Ann\nLee", "Ann", "Lee", ""},
        {"Ann", "Ann", "", ""},
        {"", "", "", ""},
    };
    ASSERT_TRUE(Ask("NewCharacter"));
    for (const auto& c : cases) {
        Web("chars:draft", c.draft);
        EXPECT_EQ(Text("draftName"), c.name) << c.draft;
        EXPECT_EQ(Text("draftSurname"), c.surname) << c.draft;
        EXPECT_EQ(Text("draftBackstory"), c.backstory) << c.draft;
    }
}

TEST_F(CharacterWizard, ThePagesFormCommandsFollowTheWizardAndWaitForAnOpenForm) {
    // Sent before any form is open, so neither command may touch the draft.
    Web("chars:draft", "Ann\nLee\nstory");
    Web("chars:next", "");
    EXPECT_EQ(Text("draftName"), "") << "no form is open";
    ASSERT_TRUE(Ask("NewCharacter"));
    Web("chars:draft", "Ann\nLee\nstory");
    Web("chars:body", "f");
    EXPECT_TRUE(Flag("draftFemale"));
    Web("chars:next", "");
    EXPECT_EQ(Field("formStep"), 2);
    // An unknown origin is not stored, so the Next that follows still fails for want of one.
    Web("chars:origin", "mars");
    EXPECT_EQ(Text("draftOrigin"), "");
    Web("chars:next", "");
    EXPECT_EQ(Text("lastError"), kOriginError);
    Web("chars:origin", "haiti");
    EXPECT_EQ(Text("draftOrigin"), "haiti");
    EXPECT_EQ(Text("lastError"), "") << "an origin clears the status";
    Web("chars:back", "");
    EXPECT_EQ(Field("formStep"), 1);
    Web("chars:body", "m");
    EXPECT_FALSE(Flag("draftFemale"));
}

}  // namespace
}  // namespace Characters
