// The hub menu (inventory, map, ...) as the UI system opens it on a queued start event, on the
// screen its name gives, and closes it on a forced close.

public native class StartHubMenuEvent extends Event {
  native let m_startMenu: CName;

  public final func SetStartMenu(menuName: CName) {
    this.m_startMenu = menuName;
  }
}

public native class ForceCloseHubMenuEvent extends Event {}
