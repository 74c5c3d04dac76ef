/*
 * Runs the mirror editor as a small state machine, Closed to Entered to OptionsReady, beside the
 * morph menu it made. Accept and cancel do not close it themselves: they raise methods, the
 * scenario code reports "OnAccept" or "OnCancel" to MirrorScenarioHeard, and that switches to the
 * idle scenario, which calls LeaveMirrorEditor.
 */
#include "platform/engine/mirror_editor.h"

#include <utility>

#include "platform/engine/game_methods.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/native_class.h"
#include "platform/engine/native_function.h"
#include "platform/engine/stack_frame.h"

namespace Engine {
namespace {

Class* morphMenuClass = nullptr;

class MorphMenu final : public InkScreenController {
public:
    Class* GetNativeType() override { return morphMenuClass; }
};

// A step other than Closed means that menu is set; opening and leaving keep the two together.
struct Mirror {
    MirrorStep step = MirrorStep::Closed;
    Handle<IScriptable> menu;
};

Mirror& TheMirror() {
    static Mirror mirror;
    return mirror;
}

bool Open() { return TheMirror().step != MirrorStep::Closed; }

// The game's body: the customized character is taken, as the editor's accept does.
void ConfirmCustomizedCharacter(IScriptable* context, StackFrame* frame, void*, IType*) {
    frame->SkipEndOfArguments();
    // A confirm from a menu of an earlier opening, still held by a script, changes nothing.
    if (Open() && context == TheMirror().menu.Get()) RaiseScenarioMethod("OnAccept");
}

}  // namespace

MirrorStep MirrorEditorStep() { return TheMirror().step; }

Handle<IScriptable> MirrorMorphMenu() { return TheMirror().menu; }

bool ReadyMirrorOptions() {
    Mirror& mirror = TheMirror();
    if (mirror.step != MirrorStep::Entered) return false;
    // The step moves on before the scripts run, so a second call from inside them answers false.
    mirror.step = MirrorStep::OptionsReady;
    Handle<IScriptable> menu = mirror.menu;
    RaiseMethodByName(menu.Get(), "OnInitializeOptionsList");
    RaiseMethodByName(menu.Get(), "ReInitializeOptionsList");
    return true;
}

bool AcceptMirror() {
    if (!Open()) return false;
    Handle<IScriptable> menu = TheMirror().menu;
    // Goes through the menu's method and not straight to "OnAccept", so that script wrappers
    // around the confirm take part.
    RaiseMethodByName(menu.Get(), "ConfirmCustomizedCharacter");
    return true;
}

bool CancelMirror() {
    if (!Open()) return false;
    RaiseScenarioMethod("OnCancel");
    return true;
}

void OpenMirrorEditor() {
    Mirror& mirror = TheMirror();
    mirror.menu = MakeInkController("characterCreationBodyMorphMenu", MakeHandle<InkCompoundWidget>());
    // Without a menu the step stays Closed and no backdrop is requested, so there is none to
    // restore.
    if (!mirror.menu) return;
    mirror.step = MirrorStep::Entered;
    RequestMenuVisualState(CName(kMirrorBackdrop));
    Handle<IScriptable> menu = mirror.menu;
    RaiseMethodByName(menu.Get(), "OnInitialize");
}

void LeaveMirrorEditor() {
    Mirror& mirror = TheMirror();
    if (!Open()) return;
    // The record reads closed before "OnUninitialize" runs, so a nested leave returns early and
    // the backdrop is restored once.
    Handle<IScriptable> menu = std::exchange(mirror.menu, {});
    mirror.step = MirrorStep::Closed;
    RaiseMethodByName(menu.Get(), "OnUninitialize");
    RestoreMenuVisualState();
}

void DropMirrorEditor() { TheMirror() = Mirror{}; }

void MirrorScenarioHeard(CName method) {
    if (Open() && (method == CName("OnAccept") || method == CName("OnCancel"))) SwitchMenuScenario(CName(kIdleScenario));
}

void RegisterMirrorEditorTypes(TypeSystem& types) {
    morphMenuClass = RegisterNativeClass<MorphMenu>(types, "characterCreationBodyMorphMenu", types.GetClass("inkGameController"));
    AddNativeFunction(FunctionKind::Member, morphMenuClass, "ConfirmCustomizedCharacter", &ConfirmCustomizedCharacter, {}, "");
}

}  // namespace Engine
