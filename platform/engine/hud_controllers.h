#pragma once
// The game's HUD pieces as they come up, for the scripts that hook them: the crosshair's
// container ("gameuiCrosshairContainerController"), the weapon roster
// ("WeaponRosterGameController"), the car's HUD ("hudCarController") and the minimap, whose
// controller is the game's native "gameuiMinimapContainerController" under the script name
// "MinimapContainerController" (the scripts may extend it with classes of their own, which are
// then other classes). The game makes each controller over its piece's widget tree and raises its
// "OnInitialize" by name, so that the scripts' wrappers run (game_methods.h). The classes other
// than the minimap's are the game scripts' own (script_api/hud.reds). Game thread.
#include <string_view>

#include "platform/engine/handle.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/scriptable.h"

namespace Engine {

// Host side: the controller of the class (a native or a script name) comes up over `root`; empty
// when no controller class of that name is loaded, and then nothing is raised.
Handle<IScriptable> RaiseHudController(std::string_view className, const Handle<InkCompoundWidget>& root);

// Engine side: after the ink controllers (RegisterInkControllerTypes).
void RegisterHudControllerTypes(TypeSystem& types);

}  // namespace Engine
