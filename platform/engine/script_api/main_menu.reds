// The game's main menu as the scripts hook it: the single-player menu's controller with its
// items and the save names it is handed, and the debug blackboard that outlives the menu.

public native class inkGameController extends IScriptable {
  public final native func GetRootWidget() -> ref<inkWidget>;
  public final native func GetSystemRequestsHandler() -> ref<inkISystemRequestsHandler>;
}

public native class SingleplayerMenuGameController extends inkGameController {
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

// Blackboards of the whole game, one per definition; a definition's Bool fields name its values.
public native struct BlackboardID_Bool {
  native let name: CName;
}

public native class BlackboardDefinition extends IScriptable {}

public native class DebugDataDef extends BlackboardDefinition {}

public native class AllBlackboardDefinitions extends IScriptable {
  public native let DebugData: ref<DebugDataDef>;
}

public static native func GetAllBlackboardDefs() -> ref<AllBlackboardDefinitions>;

@addMethod(BlackboardSystem)
public final native func Get(definition: ref<BlackboardDefinition>) -> ref<IBlackboard>;

@addMethod(IBlackboard)
public final native func GetBool(id: BlackboardID_Bool) -> Bool;

@addMethod(IBlackboard)
public final native func SetBool(id: BlackboardID_Bool, value: Bool);
