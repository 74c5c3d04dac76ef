// The hidden pass that puts a chosen character's saved look back on the player: the wait until
// the player stands, the options set once each over up to six passes, the look state it leaves,
// the body captured after it and the guard that ends a pass that never finishes.
#include <string>
#include <vector>

#include "platform/engine/customization_system.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/mirror_editor.h"
#include "tests/characters/characters_fixture.h"

namespace Characters {
namespace {

class LookPass : public CharacterSuite {
protected:
    void SetUp() override {
        CharacterSuite::SetUp();
        Program("NetworkGameSystem.LookRestore", ScriptVM::Answer::Value(true));
        Program("NetworkGameSystem.CaptureLook", ScriptVM::Answer::Value("L:1:f:restored"));
        SetEditorOptions({{{EditorOption("hair", 0, 0)}, {EditorOption("skin", 1, 0)}, {EditorOption("nails", 2, 0)}}});
        SpawnPlayer();
    }
    void Select(const std::string& appearance) { Server("SELECTED|4|Ann|Lee|f||" + appearance + "|0"); }
    bool EditorOpen() { return Engine::CurrentMenuScenario() == Engine::kMirrorScenario; }
    // The option's index as the customization system holds it now; -2 for an option it lacks.
    static int32_t Index(const std::string& name) {
        for (const auto& group : Engine::PlayerCustomizationChoices()) {
            for (const Engine::CustomizationChoice& choice : group) {
                if (choice.name == name) return choice.current;
            }
        }
        return -2;
    }
    // The editor's catalog gains an option, as options that depend on others appear.
    static void AddOption(const std::string& name) {
        auto options = Engine::PlayerCustomizationChoices();
        options[0].push_back(EditorOption(name, 0, 0));
        SetEditorOptions(options);
    }
    bool SelectedBodyIs(const std::string& body) {
        return Describe(Bundle().CallMethod<Object>(System(), "GetSelected")).ends_with("|" + body + "||no worn");
    }
    // The player stands for 5 steps of 0.5 s: the hidden editor opens with a frame to spare.
    void WaitForTheEditor() {
        Step(2.6);
        ASSERT_TRUE(EditorOpen());
        ASSERT_TRUE(Ask("IsLookPassRunning"));
        ASSERT_TRUE(Ask("IsLookMirror"));
    }
};

TEST_F(LookPass, TheHiddenEditorOpensAfterFiveQuietStepsSetsTheSavedOptionsAndConfirms) {
    Select("hair:0:2,skin:1:4,nails:2:1");
    EXPECT_EQ(Field("lookState"), 0);
    Step(2.4);
    EXPECT_FALSE(EditorOpen());
    Step(0.2);
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(Engine::MenuVisualStates(), std::vector<std::string>{Engine::kMirrorBackdrop});
    ASSERT_TRUE(Engine::ReadyMirrorOptions());
    EXPECT_FALSE(static_cast<Engine::InkScreenController*>(Engine::MirrorMorphMenu().Get())->root->visible) << "nothing is drawn";
    EXPECT_TRUE(Engine::MenuVisualStates().empty()) << "the solid backdrop is dropped";
    EXPECT_EQ(Index("hair"), 2);
    EXPECT_EQ(Index("skin"), 4);
    EXPECT_EQ(Index("nails"), 1);
    Step(0.45);
    EXPECT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Closed) << "the menu confirmed and the editor closed";
    EXPECT_TRUE(Engine::MenuVisualStates().empty());
    EXPECT_EQ(Engine::MenuVisualStatesMissed(), 0) << "the menu's own restore found the backdrop requested again";
    EXPECT_EQ(Field("lookState"), 1);
    EXPECT_FALSE(Ask("IsLookPassRunning"));
    EXPECT_EQ(Engine::FinalizedStateUpdatesCancelled(), 0);
    Step(0.9);
    EXPECT_TRUE(SelectedBodyIs("")) << "the body is captured a second after the close";
    Step(0.1);
    EXPECT_TRUE(SelectedBodyIs("L:1:f:restored"));
}

TEST_F(LookPass, AStageTeleportStartsTheQuietCountAgain) {
    Select("hair:0:2");
    Step(1.75);
    Bundle().CallMethodVoid(System(), "CountStageMove");
    Step(2.5);
    EXPECT_FALSE(EditorOpen()) << "only 4 quiet steps since the move";
    Step(0.5);
    EXPECT_TRUE(EditorOpen());
}

TEST_F(LookPass, APlayerMovedOnEveryStepWaitsTwentySecondsAtMost) {
    Select("hair:0:2");
    Step(0.25);
    for (int32_t move = 1; move < 40; ++move) {
        Bundle().CallMethodVoid(System(), "CountStageMove");
        Step(0.5);
        ASSERT_FALSE(EditorOpen()) << move;
    }
    Step(0.5);
    EXPECT_TRUE(EditorOpen());
}

TEST_F(LookPass, MoreThanHalfOfTheSavedOptionsMissingKeepsTheBaseLook) {
    const struct {
        const char* appearance;
        int32_t state;
        int32_t cancelled;
    } cases[] = {
        {"hair:0:2,ghost:0:1,wing:1:3", 2, 1},
        {"hair:0:2,ghost:0:1", 1, 0},
        {"hair:0:2,skin:1:4,ghost:0:1", 1, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Select(c.appearance);
        WaitForTheEditor();
        ASSERT_TRUE(Engine::ReadyMirrorOptions());
        Step(0.45);
        EXPECT_EQ(Field("lookState"), c.state) << c.appearance;
        EXPECT_EQ(Engine::FinalizedStateUpdatesCancelled(), c.cancelled) << c.appearance;
        EXPECT_EQ(Engine::MirrorEditorStep() == Engine::MirrorStep::Closed, c.state == 1) << c.appearance << ": only state 1 confirms";
    }
}

TEST_F(LookPass, EachOptionIsSetOnceAndLaterOptionsInUpToSixPasses) {
    Select("hair:0:2,o1:0:1,o2:0:1,o3:0:1,o4:0:1,o5:0:1,o6:0:1");
    WaitForTheEditor();
    ASSERT_TRUE(Engine::ReadyMirrorOptions());
    ASSERT_EQ(Index("hair"), 2);
    // The game puts the hair back; the pass has set it once and leaves it.
    auto options = Engine::PlayerCustomizationChoices();
    options[0][0].current = 0;
    SetEditorOptions(options);
    // Each pass finds one option more (every 0.4 s from the first; each added between two passes).
    AddOption("o1");
    Step(0.6);
    for (const char* name : {"o2", "o3", "o4", "o5", "o6"}) {
        AddOption(name);
        Step(0.4);
    }
    EXPECT_EQ(Index("hair"), 0);
    for (const char* name : {"o1", "o2", "o3", "o4", "o5"}) EXPECT_EQ(Index(name), 1) << name;
    EXPECT_EQ(Index("o6"), 0) << "a seventh pass never runs";
    EXPECT_EQ(Logs().back(), "saved look: 6 options matched, 1 missing, 6 passes");
    EXPECT_EQ(Field("lookState"), 1);
}

TEST_F(LookPass, APassStillRunningAfterTwelveSecondsIsCancelledAndKeepsTheBaseLook) {
    Select("hair:0:2");
    WaitForTheEditor();
    Step(11.8);
    EXPECT_TRUE(EditorOpen());
    Step(0.2);
    EXPECT_FALSE(EditorOpen()) << "the editor was cancelled";
    EXPECT_EQ(Field("lookState"), 2);
    EXPECT_FALSE(Ask("IsLookPassRunning"));
    EXPECT_EQ(Index("hair"), 0);
}

TEST_F(LookPass, AnEditorThatNeverOpensEndsThePassAfterTwelveSeconds) {
    Engine::SwitchMenuScenario(Engine::CName("Vantorel.Tests.Characters.TestBusyScenario"));
    Select("hair:0:2");
    Step(2.6);
    EXPECT_TRUE(Ask("IsLookPassRunning"));
    Step(12);
    EXPECT_FALSE(Ask("IsLookPassRunning"));
    EXPECT_EQ(Field("lookState"), 2);
}

}  // namespace
}  // namespace Characters
