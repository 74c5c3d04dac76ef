module Vantorel.Jobs

// The game's death menu and its death and resurrect decisions in a session: the server decides
// who is down, so the menu never shows and a death the server did not see is reported to it.

@wrapMethod(gameuiInGameMenuGameController)
protected cb func OnDisplayDeathMenu(value: Bool) -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod(value);
  }
  let jobs = VantorelJobsSystem.Get(GetGameInstance());
  if value && IsDefined(jobs) {
    jobs.OnLocalDeath();
  }
  return true;
}

@wrapMethod(gameuiInGameMenuGameController)
protected cb func OnDeathScreenDelayEvent(evt: ref<DeathMenuDelayEvent>) -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod(evt);
  }
  return false;
}

@wrapMethod(MenuScenario_Idle)
protected cb func OnShowDeathMenu() -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod();
  }
  return false;
}

@wrapMethod(DeathDecisionsWithResurrection)
protected func ToResurrect(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) -> Bool {
  if VantorelMP_IsActive() {
    let jobs = VantorelJobsSystem.Get(GetGameInstance());
    if IsDefined(jobs) && jobs.WantsResurrect() {
      return true;
    }
  }
  return wrappedMethod(stateContext, scriptInterface);
}

@wrapMethod(ResurrectDecisions)
protected func ToDeath(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod(stateContext, scriptInterface);
  }
  return false;
}

@wrapMethod(ResurrectEvents)
protected func OnExit(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {
  wrappedMethod(stateContext, scriptInterface);
  if !VantorelMP_IsActive() {
    return;
  }
  let jobs = VantorelJobsSystem.Get(GetGameInstance());
  if IsDefined(jobs) {
    jobs.OnResurrected();
  }
}
