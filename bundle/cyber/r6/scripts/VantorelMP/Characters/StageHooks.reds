module Vantorel.Characters

// The game's screens around the stage: the subtitle and phone HUD hide while it stands, and the
// credits of the story ending the base save starts after neither show nor play.

@wrapMethod(SubtitlesGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  VantorelRegisterHud(this, false);
  return result;
}

@wrapMethod(NewHudPhoneGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  VantorelRegisterHud(this, true);
  return result;
}

public func VantorelRegisterHud(controller: ref<inkGameController>, isPhone: Bool) {
  if !VantorelMP_IsActive() {
    return;
  }
  let system = VantorelCharacterSystem.Get(GetGameInstance());
  if IsDefined(system) {
    system.RegisterHudController(controller, isPhone);
  }
}

@wrapMethod(CreditsGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if !VantorelMP_IsActive() {
    return result;
  }
  let root = this.GetRootWidget();
  if IsDefined(root) {
    VantorelStopVideos(root);
    root.SetVisible(false);
  }
  let net = GameInstance.GetNetworkGameSystem();
  if IsDefined(net) {
    net.Log("[chars] end credits suppressed");
  }
  return result;
}

// Every video under the widget, however deep, stops and hides.
public func VantorelStopVideos(widget: ref<inkWidget>) {
  let video = widget as inkVideo;
  if IsDefined(video) {
    video.Stop();
    video.SetVisible(false);
  }
  let compound = widget as inkCompoundWidget;
  if !IsDefined(compound) {
    return;
  }
  let i = 0;
  while i < compound.GetNumChildren() {
    VantorelStopVideos(compound.GetWidgetByIndex(i));
    i += 1;
  }
}

// The end boards go to the idle state at once: neither the credits nor their music start.
@wrapMethod(MenuScenario_FinalBoards)
protected cb func OnEnterScenario(prevScenario: CName, userData: ref<IScriptable>) -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod(prevScenario, userData);
  }
  this.GotoIdleState();
  return true;
}
