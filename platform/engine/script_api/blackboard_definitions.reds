// Blackboards of the whole game, one per definition; a definition's id fields name its values.
public native struct BlackboardID_Bool {
  native let name: CName;
}

public native struct BlackboardID_Variant {
  native let name: CName;
}

public native struct BlackboardID_String {
  native let name: CName;
}

public native class BlackboardDefinition extends IScriptable {}

// Outlives the main menu, so the scripts keep what must survive it here.
public native class DebugDataDef extends BlackboardDefinition {}

public native class UI_NotificationsDef extends BlackboardDefinition {
  public native let OnscreenMessage: BlackboardID_Variant;
}

// True while a game menu (the hub menu) is open.
public native class UI_SystemDef extends BlackboardDefinition {
  public native let IsInMenu: BlackboardID_Bool;
}

// The map's view of the player: the name of the place he is in, a localisation key or a text.
public native class UI_MapDef extends BlackboardDefinition {
  public native let currentLocation: BlackboardID_String;
}

// True while the photo mode is on.
public native class PhotoModeDef extends BlackboardDefinition {
  public native let IsActive: BlackboardID_Bool;
}

// True while the player is in a braindance.
public native class BraindanceBlackboardDef extends BlackboardDefinition {
  public native let IsActiveBraindance: BlackboardID_Bool;
}

// The local player's state machine values (their board is his own: "GetLocalInstanced"); true
// while the game wants its death menu shown.
public native class PlayerStateMachineDef extends BlackboardDefinition {
  public native let DisplayDeathMenu: BlackboardID_Bool;
}

public native class AllBlackboardDefinitions extends IScriptable {
  public native let DebugData: ref<DebugDataDef>;
  public native let UI_Notifications: ref<UI_NotificationsDef>;
  public native let UI_System: ref<UI_SystemDef>;
  public native let UI_Map: ref<UI_MapDef>;
  public native let PhotoMode: ref<PhotoModeDef>;
  public native let Braindance: ref<BraindanceBlackboardDef>;
  public native let PlayerStateMachine: ref<PlayerStateMachineDef>;
}

public static native func GetAllBlackboardDefs() -> ref<AllBlackboardDefinitions>;

@addMethod(BlackboardSystem)
public final native func Get(definition: ref<BlackboardDefinition>) -> ref<IBlackboard>;

@addMethod(IBlackboard)
public final native func GetBool(id: BlackboardID_Bool) -> Bool;

@addMethod(IBlackboard)
public final native func SetBool(id: BlackboardID_Bool, value: Bool);

// A listener of the field hears the value when it changed, or always when forced.
@addMethod(IBlackboard)
public final native func SetVariant(id: BlackboardID_Variant, value: Variant, forceFire: Bool);

@addMethod(IBlackboard)
public final native func GetString(id: BlackboardID_String) -> String;

@addMethod(IBlackboard)
public final native func SetString(id: BlackboardID_String, value: String);
