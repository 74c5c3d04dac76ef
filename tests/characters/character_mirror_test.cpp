// The creation wizard's appearance editor: the game's mirror opened through the menu, its accept
// creating the character with the chosen look, its cancel going back to the origin, and an editor
// that never opens creating with the base look.
#include <string>
#include <vector>

#include "platform/engine/menu_scenarios.h"
#include "platform/engine/mirror_editor.h"
#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

// Drives the creation wizard into the mirror editor on a simulated clock, then accepts, cancels or
// keeps the editor from opening. The setup fills the editor with options, and a helper walks the
// form to the moment the editor is asked for, with the recorded calls cleared. From there each
// test moves time forward with Step and compares the menu scenario, the lines sent to the server
// and the message on screen. The delays add up from that request, so inserting a Step shifts every
// later check in the same test.
class CharacterMirror : public CharacterSuite {
protected:
    void SetUp() override {
        CharacterSuite::SetUp();
        // One option without info and one that is not editable sit beside the three good ones, so
        // the captured text proves that both are left out: hair, skin and nails remain.
        Engine::CustomizationChoice hidden = EditorOption("hidden", 0, 1);
        hidden.info = false;
        Engine::CustomizationChoice locked = EditorOption("locked", 1, 2);
        locked.editable = false;
        SetEditorOptions({{{EditorOption("hair", 0, 3), hidden}, {EditorOption("skin", 1, 0), locked}, {EditorOption("nails", 2, 4)}}});
    }
    // The wizard's form filled in up to the origin; the next Next asks for the editor.
    void ToTheEditor() {
        OpenScreen();
        ASSERT_TRUE(Ask("NewCharacter"));
        SetText("draftName", "Ann");
        SetText("draftSurname", "Lee");
        ASSERT_TRUE(Ask("WizardNext"));
        SetText("draftOrigin", "texas");
        // Drops what was sent while the screen opened, so that the lists compared later begin at
        // the request for the editor.
        ForgetCalls();
        ASSERT_TRUE(Ask("WizardNext"));
    }
};

TEST_F(CharacterMirror, TheCaptureListsEachEditableOptionWithInfoByNameBodyPartAndIndex) {
    EXPECT_EQ(Bundle().CallStatic<std::string>("Vantorel.Characters.VantorelAppearance", "Capture",
                                               Engine::ScriptGameInstance{Engine::CurrentGameInstance()}),
              "hair:0:3,skin:1:0,nails:2:4");
}

TEST_F(CharacterMirror, TheEditorOpensThroughThePausePathAndItsAcceptCreatesWithTheChosenLook) {
    ToTheEditor();
    EXPECT_TRUE(Ask("IsInMirror"));
    // The two steps add up to 0.5 s after the request: at 0.2 s the menu is still idle, at 0.5 s
    // the mirror is open and entered.
    Step(0.2);
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kIdleScenario) << "not before the screen's close report and 0.3 s";
    Step(0.3);
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kMirrorScenario);
    EXPECT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Entered);
    Step(1.1);
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kMirrorScenario) << "the direct path finds the request taken";
    ASSERT_TRUE(Engine::ReadyMirrorOptions());
    EXPECT_EQ(Engine::MenuVisualStates(), std::vector<std::string>{Engine::kMirrorBackdrop}) << "the wizard's editor keeps its backdrop";
    ASSERT_TRUE(Engine::AcceptMirror());
    // The look inside the line is the same text the capture test expects, and the origin after it
    // is the code typed into the form.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"CREATE|Ann|Lee|m||hair:0:3,skin:1:0,nails:2:4|texas|L:1:m:own"}));
    // The steps of 0.9 and 0.2 s bracket the one second wait: closed at 0.9 s after the accept,
    // open again at 1.1 s.
    Step(0.9);
    EXPECT_FALSE(ScreenShown());
    Step(0.2);
    EXPECT_TRUE(ScreenShown()) << "the screen opens again a second later";
    EXPECT_FALSE(Ask("IsInMirror"));
    EXPECT_EQ(Sent().back(), "LIST");
    // By now 6.7 s have passed since the request, beyond the time at which an unopened editor is
    // reported. The two lines sent are the CREATE and the LIST of the reopened screen.
    Step(4);
    EXPECT_FALSE(Message()) << "the entered editor is no editor that did not open";
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(CharacterMirror, TheEditorsCancelGoesBackToTheOriginWithoutCreating) {
    ToTheEditor();
    Step(0.5);
    ASSERT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Entered);
    ASSERT_TRUE(Engine::CancelMirror());
    Step(1.1);
    // Step 2 of the form is the origin, the page from which the editor was asked for.
    EXPECT_EQ(Field("formStep"), 2);
    EXPECT_TRUE(Flag("formOpen"));
    EXPECT_TRUE(ScreenShown());
    EXPECT_EQ(Sent(), std::vector<std::string>{"LIST"});
    Step(5);
    EXPECT_FALSE(Message());
}

TEST_F(CharacterMirror, AnEditorAskedForAgainSoonAfterACancelIsNotTakenForOneThatDidNotOpen) {
    ToTheEditor();
    Step(0.5);
    ASSERT_TRUE(Engine::CancelMirror());
    Step(1.1);
    ASSERT_TRUE(ScreenShown());
    // Another scenario in front keeps the second editor from opening, which is what lets the test
    // end in the fallback message.
    Engine::SwitchMenuScenario(Engine::CName("Vantorel.Tests.Characters.TestBusyScenario"));
    ASSERT_TRUE(Ask("WizardNext"));
    // The second request comes 1.6 s after the first, so this point is 4.6 s after the first and
    // 3.0 s after the second. A check that did not tell the two apart would already have shown the
    // message.
    Step(3.0);
    EXPECT_FALSE(Message()) << "the first request's check leaves the second be";
    EXPECT_EQ(Sent(), std::vector<std::string>{"LIST"});
    Step(2.0);
    ASSERT_TRUE(Message());
    EXPECT_EQ(Message()->message, "Редактор внешности не открылся, персонаж создан с базовой внешностью");
}

TEST_F(CharacterMirror, WithoutAScreenTheEditorIsAskedForAfterFourTenthsOfASecond) {
    ASSERT_TRUE(Ask("NewCharacter"));
    Bundle().CallMethodVoid(System(), "OpenMirror");
    Step(0.3);
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kIdleScenario);
    Step(0.2);
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kMirrorScenario);
}

TEST_F(CharacterMirror, OutsideASessionNoMenuTakesTheRequestAndThePauseKeyOpensThePauseMenu) {
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(false));
    ASSERT_TRUE(Ask("NewCharacter"));
    Bundle().CallMethodVoid(System(), "OpenMirror");
    Step(2);
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kIdleScenario);
    // The pause key shows that the untaken request does not turn a later pause menu into the
    // mirror.
    Bundle().CallGlobalVoid("Vantorel.Tests.Characters.TestPressPause");
    Step(0.1);
    EXPECT_EQ(Engine::CurrentMenuScenario(), "MenuScenario_PauseMenu");
}

}  // namespace
}  // namespace Characters
