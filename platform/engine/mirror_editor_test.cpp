// The mirror editor as the scripts open and step it: asked for through the pause path or the
// direct path, entered once, its option list readied, accepted (by the host or the menu's own
// confirm) or cancelled (by the host or a queued "OnCancel"), each method raised in the game's
// order with the scripts' wrappers around it.
#include "platform/engine/mirror_editor.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/script_systems.h"
#include "platform/scriptvm/game_api_test.h"

namespace ScriptVM {
namespace {

// A character screen's way to the editor: the request data, the two paths, the scenario that
// takes it and every method of the editor noted after (or, for the confirm and the
// uninitialise, before) the game's own.
const char* kMirrorScript = R"~(
module Test.Mirror

public static native func Note(text: String);

public class VantorelOpenPauseEvent extends Event {}

public class MirrorProbe extends ScriptableSystem {
  public let request: ref<MorphMenuUserData>;
  public let menu: wref<characterCreationBodyMorphMenu>;
}

public func Probe() -> ref<MirrorProbe> {
  return GameInstance.GetScriptableSystemsContainer(GetGameInstance()).Get(n"Test.Mirror.MirrorProbe") as MirrorProbe;
}

// The first scenario that takes the request clears it.
public func Take() -> ref<MorphMenuUserData> {
  let probe = Probe();
  let request = probe.request;
  probe.request = null;
  return request;
}

public func Request() {
  let data = new MorphMenuUserData();
  data.editMode = gameuiCharacterCustomizationEditTag.RipperDoc;
  Probe().request = data;
}

public func OpenByPause() {
  Request();
  GameInstance.GetUISystem(GetGameInstance()).QueueEvent(new VantorelOpenPauseEvent());
}

// The menu's backdrop taken away and put back, as a hidden editor does.
public func DropBackdrop() {
  GameInstance.GetUISystem(GetGameInstance()).RestorePreviousVisualState(n"inkInGameMenuStateSolid");
}

public func RequestBackdrop() {
  GameInstance.GetUISystem(GetGameInstance()).RequestNewVisualState(n"inkInGameMenuStateSolid");
}

public func OpenDirectly() {
  Request();
  let ui = GameInstance.GetUISystem(GetGameInstance());
  let spawn = new inkMenuInstance_SpawnEvent();
  spawn.Init(n"OnVantorelOpenMirror", Probe().request);
  ui.QueueEvent(spawn);
  ui.QueueMenuEvent(n"OnVantorelOpenMirror", Probe().request);
}

public func ConfirmFromScript() {
  Probe().menu.ConfirmCustomizedCharacter();
}

public func QueueCancel() {
  GameInstance.GetUISystem(GetGameInstance()).QueueMenuEvent(n"OnCancel");
}

@addMethod(gameuiInGameMenuGameController)
protected cb func OnVantorelOpenPause(evt: ref<VantorelOpenPauseEvent>) -> Bool {
  Note("pause path");
  let spawn = new inkMenuInstance_SpawnEvent();
  spawn.Init(n"OnOpenPauseMenu");
  GameInstance.GetUISystem(GetGameInstance()).QueueEvent(spawn);
  return true;
}

@wrapMethod(MenuScenario_Idle)
protected cb func OnOpenPauseMenu() -> Bool {
  let request = Take();
  if !IsDefined(request) {
    return wrappedMethod();
  }
  this.SwitchToScenario(n"MenuScenario_CharacterCustomizationMirror", request);
  return true;
}

@addMethod(MenuScenario_BaseMenu)
protected cb func OnVantorelOpenMirror(userData: ref<IScriptable>) -> Bool {
  let request = Take();
  if IsDefined(request) {
    this.SwitchToScenario(n"MenuScenario_CharacterCustomizationMirror", request);
  }
  return true;
}

@wrapMethod(MenuScenario_CharacterCustomizationMirror)
protected cb func OnEnterScenario(prevScenario: CName, userData: ref<IScriptable>) -> Bool {
  let result = wrappedMethod(prevScenario, userData);
  let data = userData as MorphMenuUserData;
  Note("entered from " + NameToString(prevScenario) + (IsDefined(data) && Equals(data.editMode, gameuiCharacterCustomizationEditTag.RipperDoc) ? " with the request" : " without"));
  return result;
}

@wrapMethod(MenuScenario_CharacterCustomizationMirror)
protected cb func OnAccept() -> Bool {
  let result = wrappedMethod();
  Note("closed, accepted");
  return result;
}

@wrapMethod(MenuScenario_CharacterCustomizationMirror)
protected cb func OnCancel() -> Bool {
  let result = wrappedMethod();
  Note("closed, cancelled");
  return result;
}

@wrapMethod(characterCreationBodyMorphMenu)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  Probe().menu = this;
  Note("menu");
  return result;
}

@wrapMethod(characterCreationBodyMorphMenu)
protected cb func OnInitializeOptionsList() -> Bool {
  let result = wrappedMethod();
  Note("options list");
  return result;
}

@wrapMethod(characterCreationBodyMorphMenu)
public func ReInitializeOptionsList() {
  wrappedMethod();
  Note("editor list");
}

@wrapMethod(characterCreationBodyMorphMenu)
public final func ConfirmCustomizedCharacter() {
  Note("confirmed");
  wrappedMethod();
}

@wrapMethod(characterCreationBodyMorphMenu)
protected cb func OnUninitialize() -> Bool {
  Note("menu gone");
  return wrappedMethod();
}

@wrapMethod(MenuScenario_Idle)
protected cb func OnEnterScenario(prevScenario: CName, userData: ref<IScriptable>) -> Bool {
  Note("idle again");
  return wrappedMethod(prevScenario, userData);
}
)~";

// Runs the script above in a started game and reads back what its wrappers noted. The order of the
// notes is the order in which the engine raised the methods.
class MirrorEditor : public Testing::GameApiTest {
protected:
    void SetUp() override {
        StartWith("r6/scripts/mirror.reds", kMirrorScript);
        // A fatal failure inside StartWith returns from that function alone; this check stops the
        // test as well.
        ASSERT_FALSE(HasFatalFailure());
    }

    // The notes taken since the last look.
    std::vector<std::string> NewNotes() {
        // Notes() gives the whole list so far and seen_ counts what was already handed out: with 2
        // seen and 6 in the list, the last 4 come back and seen_ becomes 6.
        std::vector<std::string> all = Notes();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }

    void Frame() { Engine::BeginFrame(1.0 / 60); }

    size_t seen_ = 0;
};

using Said = std::vector<std::string>;

// Follows one opening through its queues, then both host steps, and checks that steps out of place
// answer false.
TEST_F(MirrorEditor, ThePausePathEntersOnceAndTheHostsStepsRaiseTheEditorInTheGamesOrder) {
    ASSERT_TRUE(CallVoid("Test.Mirror.OpenByPause"));
    EXPECT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Closed) << "queued events wait for a frame";
    // The first frame brings the pause event to the menu controller, whose callback queues a spawn
    // event. The queues were emptied before delivery, so that event needs the second frame.
    Frame();
    EXPECT_EQ(NewNotes(), Said{"pause path"});
    Frame();
    // The idle scenario's wrapper takes the request and switches. "entered" comes before "menu"
    // because the editor opens after "OnEnterScenario" has returned.
    EXPECT_EQ(NewNotes(), (Said{"entered from MenuScenario_Idle with the request", "menu"}));
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kMirrorScenario);

    ASSERT_TRUE(Engine::ReadyMirrorOptions());
    // The step is OptionsReady by now, and readying starts from Entered alone.
    EXPECT_FALSE(Engine::ReadyMirrorOptions()) << "once";
    EXPECT_EQ(NewNotes(), (Said{"options list", "editor list"}));
    ASSERT_TRUE(Engine::AcceptMirror());
    // The confirm's wrapper notes before the game's body, which raises "OnAccept"; that wrapper
    // notes after its body. Only then does the engine switch to idle, which uninitialises the menu
    // and enters the idle scenario, all within this one call.
    EXPECT_EQ(NewNotes(), (Said{"confirmed", "closed, accepted", "menu gone", "idle again"}));
    EXPECT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Closed);
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kIdleScenario);
    EXPECT_FALSE(Engine::AcceptMirror()) << "closed";
    EXPECT_FALSE(Engine::ReadyMirrorOptions()) << "closed";
    EXPECT_EQ(Errors(), "");
}

// Three openings by the direct path, closed in turn by the host's cancel, a queued cancel and the
// menu's own confirm.
TEST_F(MirrorEditor, TheDirectPathsSecondCopyIsIgnoredAndACancelOrTheMenusConfirmClosesIt) {
    ASSERT_TRUE(CallVoid("Test.Mirror.OpenDirectly"));
    Frame();
    // The spawn event and the menu event carry the same name and come in the same frame. The first
    // clears the request and switches; the second is raised on the mirror scenario, where no
    // request is left to act on.
    EXPECT_EQ(NewNotes(), (Said{"entered from MenuScenario_Idle with the request", "menu"})) << "entered once";
    ASSERT_TRUE(Engine::CancelMirror());
    // No "confirmed" here: a cancel is raised on the scenario and does not pass through the menu's
    // confirm.
    EXPECT_EQ(NewNotes(), (Said{"closed, cancelled", "menu gone", "idle again"}));
    EXPECT_FALSE(Engine::CancelMirror());

    ASSERT_TRUE(CallVoid("Test.Mirror.OpenDirectly"));
    Frame();
    // Called for its side effect: it moves seen_ past the notes of the opening, so the next check
    // sees the close alone.
    NewNotes();
    ASSERT_TRUE(CallVoid("Test.Mirror.QueueCancel"));
    // A queued cancel does nothing before the frame, unlike CancelMirror, which closes at once.
    EXPECT_EQ(NewNotes(), Said{});
    Frame();
    EXPECT_EQ(NewNotes(), (Said{"closed, cancelled", "menu gone", "idle again"})) << "the queued menu event";

    ASSERT_TRUE(CallVoid("Test.Mirror.OpenDirectly"));
    Frame();
    ASSERT_TRUE(Engine::ReadyMirrorOptions());
    NewNotes();
    // The script calls the confirm on the menu it kept in "OnInitialize". The notes equal those of
    // AcceptMirror, as both run the same wrapped method.
    ASSERT_TRUE(CallVoid("Test.Mirror.ConfirmFromScript"));
    EXPECT_EQ(NewNotes(), (Said{"confirmed", "closed, accepted", "menu gone", "idle again"})) << "the hidden pass's confirm";
    EXPECT_EQ(Errors(), "");
}

// The same key path with the request taken away in between, so that the wrapper falls through to
// the game's own method.
TEST_F(MirrorEditor, ThePauseKeyWithoutARequestOpensThePauseMenuAndNoEditor) {
    ASSERT_TRUE(CallVoid("Test.Mirror.OpenByPause"));
    ASSERT_TRUE(CallVoid("Test.Mirror.Take"));  // the request went elsewhere
    // Two frames again: one for the pause event, one for the spawn event that it queues. Emptying
    // the request did not remove the event already queued.
    Frame();
    Frame();
    EXPECT_EQ(NewNotes(), Said{"pause path"});
    EXPECT_EQ(Engine::CurrentMenuScenario(), "MenuScenario_PauseMenu");
    EXPECT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Closed);
    EXPECT_FALSE(Engine::AcceptMirror());
    EXPECT_EQ(Errors(), "");
}

// The close restores one visual state whatever scripts did in the meantime, so a script that hid
// the backdrop has to put it back first.
TEST_F(MirrorEditor, TheOpenEditorsSolidBackdropIsAVisualStateThatItsCloseRestores) {
    const std::vector<std::string> solid{Engine::kMirrorBackdrop};
    for (bool putBack : {false, true}) {
        // The count of missed restores carries over from one round to the next, so each round
        // compares with its own start.
        const int32_t missed = Engine::MenuVisualStatesMissed();
        ASSERT_TRUE(CallVoid("Test.Mirror.OpenDirectly"));
        Frame();
        ASSERT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Entered);
        EXPECT_EQ(Engine::MenuVisualStates(), solid);
        ASSERT_TRUE(CallVoid("Test.Mirror.DropBackdrop"));
        EXPECT_TRUE(Engine::MenuVisualStates().empty());
        if (putBack) {
            ASSERT_TRUE(CallVoid("Test.Mirror.RequestBackdrop"));
        }
        ASSERT_TRUE(Engine::CancelMirror());
        EXPECT_TRUE(Engine::MenuVisualStates().empty());
        // Without the request the stack is empty at the close and the count grows by 1. With it,
        // the close pops the state that was put back and the count stays.
        EXPECT_EQ(Engine::MenuVisualStatesMissed() - missed, putBack ? 0 : 1) << "the close found no state to restore";
    }
    EXPECT_EQ(Errors(), "");
}

// Ending the game is not a cancel: the record is dropped and no method of the menu or the scenario
// is raised.
TEST_F(MirrorEditor, AGameThatEndsDropsTheOpenEditorWithoutAWord) {
    ASSERT_TRUE(CallVoid("Test.Mirror.OpenDirectly"));
    Frame();
    ASSERT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Entered);
    NewNotes();
    Engine::DestroyGameInstance();
    // Neither "menu gone" nor "closed, cancelled" may appear, although the editor was open.
    EXPECT_EQ(NewNotes(), Said{});
    Engine::CreateGameInstance();
    EXPECT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Closed);
    // The new game starts without a scenario; asking for the name makes the idle one.
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kIdleScenario);
    EXPECT_FALSE(Engine::CancelMirror());
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptVM
