// The hub menu (inventory, map, ...) as the UI system opens it on a queued start event, on the
// screen its name gives (the world map with its user data), and closes it on a forced close.

public native class StartHubMenuEvent extends Event {
  native let m_startMenu: CName;
  native let m_userData: ref<IScriptable>;

  public final func SetStartMenu(menuName: CName, opt submenuName: CName, opt userData: ref<IScriptable>) {
    this.m_startMenu = menuName;
    this.m_userData = userData;
  }
}

public native class ForceCloseHubMenuEvent extends Event {}
