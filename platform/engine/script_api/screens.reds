// The game's screens as far as the scripts hook them: the ink controllers over a widget tree,
// the loading screens and the screen that waits for a key at the menu (loading_screens.h), the
// in-game menu with its quick save and quick load, and the pause menu's list. The controllers'
// own methods here are the game's, which the engine raises by name.

public native class inkGameController extends IScriptable {
  public final native func GetRootWidget() -> ref<inkWidget>;
  public final native func GetRootCompoundWidget() -> ref<inkCompoundWidget>;
  protected cb func OnInitialize() -> Bool {
    return true;
  }
  protected cb func OnUninitialize() -> Bool {
    return true;
  }
}

public native class inkLogicController extends IScriptable {
  public final native func GetRootWidget() -> ref<inkWidget>;
  public final native func GetRootCompoundWidget() -> ref<inkCompoundWidget>;
  protected cb func OnInitialize() -> Bool {
    return true;
  }
  protected cb func OnUninitialize() -> Bool {
    return true;
  }
}

// A video that plays until it is stopped.
public native class inkVideo extends inkWidget {
  public final native func Play();
  public final native func Stop();
  public final native func IsPlayingVideo() -> Bool;
}

public native class ILoadingLogicController extends inkLogicController {}

public native class InitialLoadingScreenLogicController extends ILoadingLogicController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
  public func SetLoadProgress(progress: Float) {}
  // The first loading screen may be skipped from here on.
  protected cb func OnAnimReadyForLoadingSkipEvent() -> Bool {
    return true;
  }
}

public native class LoadingScreenLogicController extends ILoadingLogicController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
  public func SetLoadProgress(progress: Float) {}
}

public native class LoadingScreenProgressBarController extends inkLogicController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
  protected cb func OnUninitialize() -> Bool {
    return true;
  }
  public func SetProgress(progress: Float) {}
}

public native class EngagementScreenGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}

// F5 and F9 in the game reach these.
public native class gameuiInGameMenuGameController extends inkGameController {
  public native func HandleQuickSave();
  public native func DelayedHandleQuickLoad();
  // A key's shortcut to a menu of the hub, by its action ("OpenJournalMenu", ...).
  public native func OpenShortcutMenu(actionName: CName);
  // An input action while no menu is open; the hub's key ("OpenHubMenu") opens the hub menu on
  // its release unless a script consumed it.
  protected cb func OnAction(action: ref<ListenerAction>, consumer: ref<ListenerActionConsumer>) -> Bool {
    return false;
  }
  // The player's state machine asks for the death menu as the player dies; it comes after a delay.
  protected cb func OnDisplayDeathMenu(value: Bool) -> Bool {
    if value {
      GameInstance.GetUISystem(GetGameInstance()).QueueEvent(new DeathMenuDelayEvent());
    }
    return true;
  }
  protected cb func OnDeathScreenDelayEvent(evt: ref<DeathMenuDelayEvent>) -> Bool {
    GameInstance.GetUISystem(GetGameInstance()).QueueMenuEvent(n"OnShowDeathMenu");
    return true;
  }
}

// The delay between the player's death and the death menu.
public class DeathMenuDelayEvent extends Event {}

// A menu of labelled items, each sending its event when chosen; a refresh shows the list.
public native class gameuiMenuItemListGameController extends inkGameController {
  public final native func AddMenuItem(label: String, spawnEvent: CName);
  public final native func ClearMenuItems();
  public final native func RefreshMenuItems();
}

// Escape in the game opens it.
public native class PauseMenuGameController extends gameuiMenuItemListGameController {
  protected func PopulateMenuItemList() {
    this.AddMenuItem(GetLocalizedText("UI-Labels-Resume"), n"OnClosePauseMenu");
    this.AddMenuItem(GetLocalizedText("UI-Labels-Save"), n"OnSwitchToSaveGame");
    this.AddMenuItem(GetLocalizedText("UI-Labels-Load"), n"OnSwitchToLoadGame");
    this.AddMenuItem(GetLocalizedText("UI-Labels-Settings"), n"OnSwitchToSettings");
    this.AddMenuItem(GetLocalizedText("UI-Labels-ExitToMenu"), n"OnSwitchToExitToMenu");
    this.AddMenuItem(GetLocalizedText("UI-Labels-CloseGame"), n"OnExitGame");
    this.RefreshMenuItems();
  }
}

// The game's text of a localization key; an unknown key answers itself.
public static native func GetLocalizedText(key: String) -> String;

// The end credits: their root holds the credits' videos, which play as it comes up.
public class CreditsGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
}
