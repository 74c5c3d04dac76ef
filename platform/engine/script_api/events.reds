// The events and requests the plug-in's natives take from the scripts.

public native class Event extends IScriptable {}

public native class gameHitEvent extends Event {}

public native class MountingEvent extends Event {}

public native class UnmountingEvent extends Event {}

public native class gameprojectileShootEvent extends Event {}

// The action type of an input action; the plug-in reads BUTTON_PRESSED.
enum gameinputActionType {
  AXIS_CHANGE = 0,
  BUTTON_PRESSED = 1,
  BUTTON_RELEASED = 2,
}

// The menus' requests to the game: loading a save by its index in the menu's list or the last
// checkpoint; pre-game while the main menu shows.
public native class inkISystemRequestsHandler extends IScriptable {
  public final native func LoadSavedGame(saveIndex: Int32);
  public final native func LoadLastCheckpoint(resumeFromLastCheckpoint: Bool);
  public final native func IsPreGame() -> Bool;
}
