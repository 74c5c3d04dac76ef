#pragma once
// The game's hub menu as the UI system opens and closes it on queued events ("UISystem.QueueEvent"):
// a "StartHubMenuEvent" opens the hub on the screen its "m_startMenu" names (its "SetStartMenu"),
// raising "OnOpenMenu" (CName) by name on the hub's scenario, a "MenuScenario_HubMenu" made for it,
// so that the scripts' wrappers may send it elsewhere; "world_map" also opens the world map's
// controller (script_api/world_map.reds) with the event's user data, and a scenario left on
// "inventory_screen" opens the inventory screen (inventory_screen.h) with it. Every opening makes
// the hub's frame ("MenuHubGameController", initialised by "OnInitialize") and sets the UI
// system's "IsInMenu" until the hub closes. A "ForceCloseHubMenuEvent" closes it. This
// machine draws no menu: the host asks which screen is open. A game instance that ends closes
// it. Game thread.
#include <string>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class TypeSystem;

// Host side: the screen the open hub menu shows ("inventory_screen"); "" while it is closed.
std::string HubMenuScreen();
// Host side: the open hub's frame controller; null while it is closed.
Handle<IScriptable> OpenHubFrame();

// Engine side: a UI event queued by the scripts; false for an event that is not the hub's.
bool QueueHubMenuEvent(const Handle<IScriptable>& event);
// The hub menu opens on the screen, without user data.
void OpenHubMenu(CName screen);
void CloseHubMenu();
// As the force-close event: the hub and the screens the scripts keep of it close.
void ForceCloseHub();

void RegisterHubMenuTypes(TypeSystem& types);

}  // namespace Engine
