#pragma once
// The game's mirror editor: the appearance editor that the mirror scenario
// ("MenuScenario_CharacterCustomizationMirror", menu_scenarios.h) opens. Entering the scenario
// makes its morph menu ("characterCreationBodyMorphMenu", an ink game controller) and raises the
// menu's "OnInitialize"; once its option list is ready the menu's "OnInitializeOptionsList" and
// "ReInitializeOptionsList". An accept raises the menu's "ConfirmCustomizedCharacter", whose game
// body accepts: the scenario's "OnAccept". A cancel (the host's, or the menu event "OnCancel")
// raises the scenario's "OnCancel". After either the editor closes: the menu's "OnUninitialize",
// then the idle scenario is entered. Each is raised by name in this order, so that the scripts'
// wrappers run. The open editor puts its solid backdrop (the menu's visual state
// "inkInGameMenuStateSolid") over the menu and restores the previous state after its
// "OnUninitialize". Game thread.
#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class TypeSystem;

inline constexpr const char* kMirrorBackdrop = "inkInGameMenuStateSolid";

enum class MirrorStep { Closed, Entered, OptionsReady };

// Host side: where the editor is, and its steps; each answers false when the editor is not where
// the step starts (the options are readied once, after entering; accept and cancel while open).
MirrorStep MirrorEditorStep();
Handle<IScriptable> MirrorMorphMenu();
bool ReadyMirrorOptions();
bool AcceptMirror();
bool CancelMirror();

// Engine side: the mirror scenario was entered, or is left (the menu uninitialises); a game that
// ends drops the editor without a word.
void OpenMirrorEditor();
void LeaveMirrorEditor();
void DropMirrorEditor();
// A method raised on the mirror scenario: an accept or a cancel closes the editor.
void MirrorScenarioHeard(CName method);

// After RegisterInkControllerTypes.
void RegisterMirrorEditorTypes(TypeSystem& types);

}  // namespace Engine
