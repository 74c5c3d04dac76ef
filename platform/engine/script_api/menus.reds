// The in-game menu's scenarios and the mirror editor (menu_scenarios.h, mirror_editor.h): one
// scenario is current, the idle one until a switch; menu events reach it by name. The mirror
// scenario opens the appearance editor, whose morph menu accepts or cancels the customized
// character.

public native class inkMenuScenario extends IScriptable {
  // Leaves this scenario for the named one, which receives the data as it enters.
  public final native func SwitchToScenario(name: CName, opt userData: ref<IScriptable>);
  public final native func GotoIdleState();
  protected cb func OnEnterScenario(prevScenario: CName, userData: ref<IScriptable>) -> Bool {
    return true;
  }
  protected cb func OnLeaveScenario(nextScenario: CName) -> Bool {
    return true;
  }
}

// Queued to the UI system: the named event reaches the menu's current scenario, with the data.
public native class inkMenuInstance_SpawnEvent extends Event {
  public final native func Init(eventName: CName, opt userData: ref<IScriptable>);
}

public class MenuScenario_BaseMenu extends inkMenuScenario {}

// The pause key's scenario: the pause menu.
public class MenuScenario_PauseMenu extends MenuScenario_BaseMenu {}

// The scenario while no menu is open: the pause key opens the pause menu, and the time skip
// opens on its request.
public class MenuScenario_Idle extends MenuScenario_BaseMenu {
  private let timeSkipOpen: Bool;
  protected cb func OnOpenPauseMenu() -> Bool {
    this.SwitchToScenario(n"MenuScenario_PauseMenu");
    return true;
  }
  protected cb func OnOpenTimeSkip() -> Bool {
    this.timeSkipOpen = true;
    return true;
  }
  public final func IsTimeSkipOpen() -> Bool {
    return this.timeSkipOpen;
  }
  protected cb func OnShowDeathMenu() -> Bool {
    this.SwitchToScenario(n"MenuScenario_DeathMenu");
    return true;
  }
}

// The death menu: load the last save or quit.
public class MenuScenario_DeathMenu extends MenuScenario_BaseMenu {}

enum gameuiCharacterCustomizationEditTag {
  NewGame = 0,
  RipperDoc = 1,
}

// What the mirror scenario is entered with: how the editor edits.
public class MorphMenuUserData extends IScriptable {
  public let editMode: gameuiCharacterCustomizationEditTag;
}

// The mirror in the player's home: its editor's accept and cancel end the scenario.
public class MenuScenario_CharacterCustomizationMirror extends MenuScenario_BaseMenu {
  protected cb func OnEnterScenario(prevScenario: CName, userData: ref<IScriptable>) -> Bool {
    return true;
  }
  protected cb func OnAccept() -> Bool {
    return true;
  }
  protected cb func OnCancel() -> Bool {
    return true;
  }
}

// The mirror editor's menu of options. Its options come from the character customization system.
public native class characterCreationBodyMorphMenu extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    return true;
  }
  protected cb func OnInitializeOptionsList() -> Bool {
    return true;
  }
  public func ReInitializeOptionsList() {}
  // Takes the customized character: the scenario accepts and the editor closes.
  public final native func ConfirmCustomizedCharacter();
  protected cb func OnUninitialize() -> Bool {
    return true;
  }
}

// After a story ending: the end boards, which start the credits and their music.
public class MenuScenario_FinalBoards extends MenuScenario_BaseMenu {
  protected cb func OnEnterScenario(prevScenario: CName, userData: ref<IScriptable>) -> Bool {
    return true;
  }
}
