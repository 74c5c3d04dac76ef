module Vantorel.World

// Lifts and security gates that the story would open are open for everyone.

@wrapMethod(ScriptableDeviceComponentPS)
public func IsUserAuthorized(user: EntityID) -> Bool {
  if VantorelMP_IsActive() && VantorelInteriors.IsAccessDevice(this) {
    return true;
  }
  return wrappedMethod(user);
}

@wrapMethod(LiftControllerPS)
public func IsPlayerAuthorized() -> Bool {
  if VantorelMP_IsActive() {
    return true;
  }
  return wrappedMethod();
}

@wrapMethod(LiftControllerPS)
public func GameAttached() {
  if VantorelMP_IsActive() && (!this.IsON() || this.IsDisabled() || this.IsUnpowered()) {
    VantorelInteriors.Log("lift switched on:" + (this.IsON() ? "" : " off") + (this.IsDisabled() ? " disabled" : "")
      + (this.IsUnpowered() ? " unpowered" : ""));
    this.TurnOnDevice();
    this.ForceEnableDevice();
    this.PowerDevice();
  }
  wrappedMethod();
}

@wrapMethod(LiftControllerPS)
public func GetFloorAuthorizationFromSlaves() {
  wrappedMethod();
  if !VantorelMP_IsActive() {
    return;
  }
  let floor = 0;
  while floor < this.GetFloorCount() {
    this.SetFloorAuthorized(floor, true);
    floor += 1;
  }
}

@wrapMethod(SecurityGateControllerPS)
public func PerformScan() {
  if !VantorelMP_IsActive() {
    wrappedMethod();
    return;
  }
  this.SetScanPassed(true);
}

@wrapMethod(SecurityGateLockControllerPS)
public func IsLocked() -> Bool {
  if VantorelMP_IsActive() {
    return false;
  }
  return wrappedMethod();
}

@wrapMethod(SecurityGateLockControllerPS)
public func LockGate() {
  if VantorelMP_IsActive() {
    return;
  }
  wrappedMethod();
}

@wrapMethod(SecurityGateLock)
protected cb func OnTakeControl() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    this.UpdateGatePosition();
    VantorelInteriors.Log("security gate lock opened");
  }
  return result;
}
