#pragma once
// The player's HUD as far as the scripts reach it. When the local player spawns, the HUD comes
// up with the game's health bar, quest tracker and notices of items, money and proficiencies
// ("ItemsNotificationQueue", hud_notices.h): each controller ("healthbarWidgetGameController", a
// class of the game's scripts over the ink game controller of ink_controllers.h) is made over an
// empty root canvas and its "OnInitialize" is raised by name, so that the scripts' wrappers run.
// The minimap's pins ("MinimapContainerController") and the markers over the world
// ("WorldMappinsContainerController") come up with them and follow the pins each frame
// (map_screens.h). A later spawn brings a new HUD, and the HUD goes with the game instance.
// Without the game's scripts there is no health bar. Game thread.
#include "platform/engine/handle.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class GameInstance;
class TypeSystem;

// Host side: the health bar and the quest tracker of the current game instance; empty before the
// player spawned.
Handle<IScriptable> PlayerHealthBar();
Handle<IScriptable> PlayerQuestTracker();
// The minimap's and the world markers' pin containers; empty before the player spawned.
Handle<IScriptable> PlayerMinimap();
Handle<IScriptable> PlayerWorldMarkers();
// The queue of the game's item, money and proficiency notices; empty before the player spawned.
Handle<IScriptable> PlayerItemNotices();

// Engine side: the HUD comes up for the player that just spawned.
void ShowPlayerHud();
void RegisterPlayerHudTypes(TypeSystem& types);
void CreatePlayerHud(GameInstance& instance);

}  // namespace Engine
