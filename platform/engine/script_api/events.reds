// The events and requests the plug-in's natives take from the scripts.

public native class Event extends IScriptable {}

// A hit on a game object: its attack and where it struck, in world space.
public native class gameHitEvent extends Event {
  native let attackData: ref<AttackData>;
  native let hitPosition: Vector4;
  native let target: ref<GameObject>;
}

enum gamedataAttackType {
  ChargedWhipAttack = 0,
  Direct = 1,
  Effect = 2,
  Explosion = 3,
  GuardBreak = 4,
  Hack = 5,
  Melee = 6,
  PressureWave = 7,
  QuickMelee = 8,
  Ranged = 9,
  Reflect = 10,
  StrongMelee = 11,
  Thrown = 12,
  WhipAttack = 13,
}

enum hitFlag {
  None = 0,
  VehicleDamage = 1,
}

public native class AttackData extends IScriptable {
  // The attacker; null for none.
  public final native func GetInstigator() -> ref<GameObject>;
  public final native func GetAttackType() -> gamedataAttackType;
  public final native func HasFlag(flag: hitFlag) -> Bool;
}

// The damage a hit did, after the game applied it to the health pool.
public native class gameDamageReceivedEvent extends Event {
  native let totalDamageReceived: Float;
}

// An input action as the player's OnAction receives it.
public native class ListenerAction extends IScriptable {
  public final native func GetName() -> CName;
  public final native func GetType() -> gameinputActionType;
  public final native func GetValue() -> Float;
}

// Consuming an action keeps the game from acting on it.
public native class ListenerActionConsumer extends IScriptable {
  public final native func Consume();
}

// Getting into or out of a mountable object; for the player in a seat the vehicle is the parent.
public native class MountingEvent extends Event {
  native let relationship: MountingRelationship;
  // Its mount data names the seat.
  native let request: ref<MountingRequest>;
}

public native class UnmountingEvent extends Event {
  native let relationship: MountingRelationship;
}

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
