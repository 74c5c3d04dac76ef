#pragma once
// The game's main menu as the scripts see it. The single-player menu's controller
// ("SingleplayerMenuGameController", an "inkGameController" with its root widget and the
// system-requests handler) opens with the handler pre-game ("IsPreGame"): the engine raises by
// name "PopulateMenuItemList", whose items ("AddMenuItem": label and menu action) the menu
// lists, then "OnSavesForLoadReady" with the save names in list order; closing raises
// "OnUninitialize" and ends the pre-game state. Game thread.
#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/ink_widgets.h"

namespace Engine {

class TypeSystem;

struct MenuItem {
    std::string label;
    CName action;
};

// Host side.
// `preGame` false: the handler reports no pre-game state, as a menu opened from within a game.
void OpenSingleplayerMenu(const std::vector<std::string>& saves, bool preGame = true);
void CloseSingleplayerMenu();
bool IsPreGame();
// The open menu's items and root widget (none while closed).
std::vector<MenuItem> SingleplayerMenuItems();
Handle<InkWidget> SingleplayerMenuRoot();

// Engine side: a game instance that ends takes the menu with it, raising nothing.
void DropSingleplayerMenu();

// After RegisterInkControllerTypes, which registers the game controller it extends.
void RegisterMainMenuTypes(TypeSystem& types);

}  // namespace Engine
