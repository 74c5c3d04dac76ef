#pragma once
// The hub menu's inventory screen ("inventory_screen") as the game opens it: a
// "gameuiInventoryGameController" over its page (script_api/inventory_screen.reds), with the
// figure's "gameuiInventoryPuppetPreviewGameController" beside it, each initialised
// ("OnInitialize"); then the screen gets its menu-event dispatcher ("OnSetMenuEventDispatcher")
// and the hub's user data ("OnSetUserData"). Closing raises "OnUninitialize" first. The
// dispatcher's "SpawnEvent" of "OnCloseHubMenu" closes the whole hub menu. This machine draws
// nothing: the host reads the controllers. Game thread.
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class TypeSystem;

// Host side: the open screen's controller and its figure's; null while none is open.
Handle<IScriptable> OpenInventoryScreen();
Handle<IScriptable> OpenInventoryPreview();

// Engine side, for the hub menu.
void ShowInventoryScreen(const Handle<IScriptable>& userData);
void CloseInventoryScreen();

void RegisterInventoryScreenTypes(TypeSystem& types);

}  // namespace Engine
