module Vantorel.World

// No phone of the game in a session: it cannot be used or texted, calls do not ring, and its
// notices, hotkey, screen and incoming calls stay hidden.

@wrapMethod(PhoneSystem)
public func IsPhoneEnabled() -> Bool {
  return VantorelMP_IsActive() ? false : wrappedMethod();
}

@wrapMethod(PhoneSystem)
public func IsTextingEnabled() -> Bool {
  return VantorelMP_IsActive() ? false : wrappedMethod();
}

@wrapMethod(PhoneSystem)
protected func OnUsePhone(request: ref<UsePhoneRequest>) {
  if !VantorelMP_IsActive() {
    wrappedMethod(request);
  }
}

@wrapMethod(PhoneSystem)
protected func OnTriggerCall(request: ref<TriggerCallRequest>) {
  if !VantorelMP_IsActive() {
    wrappedMethod(request);
  }
}

public func VantorelHideRoot(root: ref<inkWidget>) {
  if IsDefined(root) {
    root.SetVisible(false);
  }
}

@wrapMethod(PhoneMessageNotificationsGameController)
protected cb func OnInitialize() -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod();
  }
  VantorelHideRoot(this.GetRootWidget());
  return true;
}

@wrapMethod(PhoneMessageNotificationsGameController)
protected cb func OnUninitialize() -> Bool {
  return VantorelMP_IsActive() ? true : wrappedMethod();
}

@wrapMethod(PhoneMessageNotificationsGameController)
protected cb func OnAction(action: ref<ListenerAction>, consumer: ref<ListenerActionConsumer>) -> Bool {
  return VantorelMP_IsActive() ? false : wrappedMethod(action, consumer);
}

@wrapMethod(PhoneHotkeyController)
protected func Initialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelHideRoot(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(NewHudPhoneGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelHideRoot(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(IncomingCallGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    VantorelHideRoot(this.GetRootWidget());
  }
  return result;
}

@wrapMethod(NewHudPhoneGameController)
protected func ShowNewMessage() {
  if !VantorelMP_IsActive() {
    wrappedMethod();
  }
}

@wrapMethod(NewHudPhoneGameController)
protected func ShowContactUpdate() {
  if !VantorelMP_IsActive() {
    wrappedMethod();
  }
}

@wrapMethod(NewHudPhoneGameController)
protected func PushSMSNotification(text: String) {
  if !VantorelMP_IsActive() {
    wrappedMethod(text);
  }
}
