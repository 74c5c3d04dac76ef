// Blackboards of the whole game, one per definition; a definition's id fields name its values.
public native struct BlackboardID_Bool {
  native let name: CName;
}

public native struct BlackboardID_Variant {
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

public native class AllBlackboardDefinitions extends IScriptable {
  public native let DebugData: ref<DebugDataDef>;
  public native let UI_Notifications: ref<UI_NotificationsDef>;
  public native let UI_System: ref<UI_SystemDef>;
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
