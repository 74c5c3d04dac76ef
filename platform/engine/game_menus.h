#pragma once
// The game's in-game menu as the scripts reach it: "gameuiInGameMenuGameController" with its
// quick save ("HandleQuickSave") and quick load ("DelayedHandleQuickLoad") and its shortcuts to the hub's menus
// ("OpenShortcutMenu" of an action such as "OpenJournalMenu"), and the pause menu's
// item list ("gameuiMenuItemListGameController": "AddMenuItem", "ClearMenuItems", and
// "RefreshMenuItems", which shows the list), plus the game's localized labels
// ("GetLocalizedText" of a "UI-Labels-..." key; an unknown key answers itself). This machine
// has no saves and draws no menu: each of these becomes a notice ("quick save", "quick load", "menu " and the action,
// "pause menu: " and the labels joined by ", ") recorded and handed to the host's listener.
// Game thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class TypeSystem;

using GameNoticeListener = std::function<void(const std::string&)>;
// Called for every notice from now on; an empty one stops it.
void SetGameNoticeListener(GameNoticeListener listener);
// Every notice so far, oldest first; cleared by ClearGameNotices.
std::vector<std::string> GameNotices();
void ClearGameNotices();

// The game's bindings of a key press (a Windows virtual key) that reached the game: F5 the in-game
// menu's quick save, F9 its quick load, Escape the pause menu's list, M the in-game menu's
// shortcut "OpenMapMenu" (which opens the hub menu's world map), I its shortcut
// "OpenInventoryMenu" (the hub's inventory screen), each raised by name on a controller made for
// it, and Tab the release of "OpenHubMenu" through the in-game menu's "OnAction" (the hub on the
// inventory screen unless consumed); false for a key the game does not bind here. Game thread.
bool PressGameKey(int32_t virtualKey);

void RegisterGameMenuTypes(TypeSystem& types);

}  // namespace Engine
