module Vantorel.Characters

// The game's menu opens the appearance editor for the character session: through the pause
// key's path, or straight on the session's own menu event.
public func VantorelMirrorSystem() -> ref<VantorelCharacterSystem> {
  if !VantorelMP_IsActive() {
    return null;
  }
  return VantorelCharacterSystem.Get(GetGameInstance());
}

// The scenario takes the session's editor request: it switches to the mirror with its data.
public func VantorelSwitchToMirror(scenario: ref<inkMenuScenario>) -> Bool {
  let system = VantorelMirrorSystem();
  if !IsDefined(system) || !system.TakeMirrorRequest(scenario) {
    return false;
  }
  scenario.SwitchToScenario(n"MenuScenario_CharacterCustomizationMirror", system.MirrorData());
  return true;
}

@wrapMethod(MenuScenario_Idle)
protected cb func OnOpenPauseMenu() -> Bool {
  if VantorelSwitchToMirror(this) {
    return true;
  }
  return wrappedMethod();
}

// The direct path: the idle scenario has it from the base menu, like every other menu scenario.
@addMethod(MenuScenario_BaseMenu)
protected cb func OnVantorelOpenMirror(userData: ref<IScriptable>) -> Bool {
  VantorelSwitchToMirror(this);
  return true;
}

@addMethod(gameuiInGameMenuGameController)
protected cb func OnVantorelOpenPause(evt: ref<VantorelOpenPauseEvent>) -> Bool {
  if VantorelMP_IsActive() {
    let spawn = new inkMenuInstance_SpawnEvent();
    spawn.Init(n"OnOpenPauseMenu");
    GameInstance.GetUISystem(GetGameInstance()).QueueEvent(spawn);
  }
  return true;
}

@wrapMethod(MenuScenario_CharacterCustomizationMirror)
protected cb func OnEnterScenario(prevScenario: CName, userData: ref<IScriptable>) -> Bool {
  let result = wrappedMethod(prevScenario, userData);
  let system = VantorelMirrorSystem();
  if IsDefined(system) {
    system.SetMirrorScenario(this);
    system.OnMirrorEntered(prevScenario);
  }
  return result;
}

@wrapMethod(MenuScenario_CharacterCustomizationMirror)
protected cb func OnAccept() -> Bool {
  let result = wrappedMethod();
  let system = VantorelMirrorSystem();
  if IsDefined(system) {
    system.OnMirrorClosed(true);
  }
  return result;
}

@wrapMethod(MenuScenario_CharacterCustomizationMirror)
protected cb func OnCancel() -> Bool {
  let result = wrappedMethod();
  let system = VantorelMirrorSystem();
  if IsDefined(system) {
    system.OnMirrorClosed(false);
  }
  return result;
}

@wrapMethod(characterCreationBodyMorphMenu)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  let system = VantorelMirrorSystem();
  if IsDefined(system) {
    system.SetMorphMenu(this);
  }
  return result;
}

@wrapMethod(characterCreationBodyMorphMenu)
public func ReInitializeOptionsList() {
  wrappedMethod();
  let system = VantorelMirrorSystem();
  if IsDefined(system) {
    system.OnEditorList(this);
  }
}

@wrapMethod(characterCreationBodyMorphMenu)
protected cb func OnInitializeOptionsList() -> Bool {
  let result = wrappedMethod();
  let system = VantorelMirrorSystem();
  if IsDefined(system) && system.IsLookPassRunning() {
    system.DropBackdrop();
  }
  return result;
}

@wrapMethod(characterCreationBodyMorphMenu)
protected cb func OnUninitialize() -> Bool {
  let system = VantorelMirrorSystem();
  if IsDefined(system) {
    system.BalanceBackdrop();
  }
  return wrappedMethod();
}

@wrapMethod(characterCreationBodyMorphMenu)
public final func ConfirmCustomizedCharacter() {
  let system = VantorelMirrorSystem();
  if IsDefined(system) {
    system.OnMirrorConfirmed();
  }
  wrappedMethod();
}
