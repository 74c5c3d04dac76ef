#pragma once
// The in-game menu's scenarios as the game switches them. One scenario is current: the idle one
// ("MenuScenario_Idle") until a switch. "SwitchToScenario" (name, userData) of the current
// scenario raises its "OnLeaveScenario" (next name) and enters a new scenario of the named class
// ("OnEnterScenario" (previous name, userData)); "GotoIdleState" switches to the idle one; a
// stale scenario's switch and a name that is no scenario class change nothing. Menu events reach
// the current scenario at the next frame: "UISystem.QueueMenuEvent" (name, userData) and a queued
// "inkMenuInstance_SpawnEvent" ("Init" (name, userData)) raise the scenario's method of that name,
// with the data when it takes one. Any other event queued to the UI system that neither the popups
// nor the hub menu take reaches the in-game menu's controller ("gameuiInGameMenuGameController",
// one a game) at the next frame, as its callbacks of the event's class. Entering and leaving the
// mirror scenario opens and closes the mirror editor (mirror_editor.h). Every method is raised by
// name, so that the scripts' wrappers run. A game instance that ends takes it all, raising
// nothing. Game thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class TypeSystem;

inline constexpr const char* kMirrorScenario = "MenuScenario_CharacterCustomizationMirror";
inline constexpr const char* kIdleScenario = "MenuScenario_Idle";

// Host side: the current scenario's class name; "" when the scripts have no idle scenario.
std::string CurrentMenuScenario();
// The menu's visual states (its backdrops), the latest last, and how many restores found none to
// restore, which leaves the game's menu without its state.
std::vector<std::string> MenuVisualStates();
int32_t MenuVisualStatesMissed();

// Engine side.
// The game's one in-game menu controller ("gameuiInGameMenuGameController").
Handle<IScriptable> CurrentInGameMenu();
// "UISystem.RequestNewVisualState" (name) puts a visual state over the current one;
// "RestorePreviousVisualState" (name) takes the latest away, whatever its name.
void RequestMenuVisualState(CName name);
void RestoreMenuVisualState();
// Raises the current scenario's method with the data when it takes one, else without.
void RaiseScenarioMethod(CName method, const Handle<IScriptable>& userData = {});
void SwitchMenuScenario(CName name, const Handle<IScriptable>& userData = {});
// An event queued to the UI system that the popups and the hub menu did not take.
void QueueMenuUiEvent(const Handle<IScriptable>& event);
// Each frame: the events queued before it, to the in-game menu and the HUD.
void DeliverMenuEvents();
void DropMenuScenarios();

// After RegisterGameMenuTypes and RegisterPopupTypes.
void RegisterMenuScenarioTypes(TypeSystem& types);

}  // namespace Engine
