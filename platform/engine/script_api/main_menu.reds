// The game's main menu as the scripts hook it: the single-player menu's controller with its
// items and the save names it is handed.

public native class SingleplayerMenuGameController extends inkGameController {
  public final native func GetSystemRequestsHandler() -> ref<inkISystemRequestsHandler>;
  // One item of the menu's list: its label and the menu action it raises.
  public final native func AddMenuItem(label: String, spawnEvent: CName);

  protected func PopulateMenuItemList() {
    this.AddMenuItem("Продолжить", n"OnContinue");
    this.AddMenuItem("Новая игра", n"OnNewGame");
    this.AddMenuItem("Загрузить", n"OnLoadGame");
    this.AddMenuItem("Настройки", n"OnSettings");
    this.AddMenuItem("Выход", n"OnExit");
  }

  // The names of the saves the menu can load, in its list order.
  protected cb func OnSavesForLoadReady(saves: array<String>) -> Bool {
    return true;
  }

  protected cb func OnUninitialize() -> Bool {
    return true;
  }
}
