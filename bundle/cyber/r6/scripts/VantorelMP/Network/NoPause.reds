module Vantorel.Network.Managers

// A session's world runs on for everyone: the pause menu only tells the systems that it is open,
// and no time dilation starts (ending one still passes). Outside a session the game's methods run.

@wrapMethod(PauseMenuBackgroundGameController)
protected cb func OnInitialize() -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod();
  }
  GameInstance.GetUISystem(GetGameInstance()).QueueEvent(MenuModeEvent.Create(n"pause menu", true));
  return true;
}

@wrapMethod(PauseMenuBackgroundGameController)
protected cb func OnUninitialize() -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod();
  }
  GameInstance.GetUISystem(GetGameInstance()).QueueEvent(MenuModeEvent.Create(n"pause menu", false));
  return true;
}

@wrapMethod(TimeDilationHelper)
public static func SetTimeDilationWithProfile(requester: ref<GameObject>, profileName: String, enable: Bool) -> Bool {
  if enable && VantorelMP_IsActive() {
    return false;
  }
  return wrappedMethod(requester, profileName, enable);
}
