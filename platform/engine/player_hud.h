#pragma once
// The player's HUD as far as the scripts reach it. When the local player spawns, the HUD comes
// up with the game's health bar, quest tracker and notices of items, money and proficiencies
// ("ItemsNotificationQueue", hud_notices.h): each controller ("healthbarWidgetGameController", a class of the
// game's scripts over the ink game controller of ink_controllers.h) is made over an empty root
// canvas and its "OnInitialize" is raised by name, so that the scripts' wrappers run; a later
// spawn brings a new one, and the HUD goes with the game instance. Without the game's scripts
// there is no health bar. Game thread.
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
Handle<IScriptable> PlayerItemNotices();

// Engine side: the HUD comes up for the player that just spawned.
void ShowPlayerHud();
void RegisterPlayerHudTypes(TypeSystem& types);
void CreatePlayerHud(GameInstance& instance);

}  // namespace Engine
