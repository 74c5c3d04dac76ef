// Doors, lift cars and security gates of the world, their persistent states, and the story's
// facts that decide what the story has opened.

public native class QuestsSystem extends IGameSystem {
  public final native func SetFact(factName: CName, value: Int32);
  // 0 for a fact never set.
  public final native func GetFact(factName: CName) -> Int32;
}

enum EDoorType {
  None = 0,
  Manual = 1,
  Automatic = 2,
}

// A toggle of a device: who asked for it (the player, a character, nobody for the game itself).
public native class ToggleOpen extends Event {
  public let executor: wref<GameObject>;
  public final func GetExecutor() -> wref<GameObject> {
    return this.executor;
  }
}

public native class QuestForceLock extends Event {}
public native class QuestForceSeal extends Event {}
// An automatic door's trigger let go: the door closes unless somebody stands in it. The
// activator last stood in the trigger (none: nobody did).
public native class DoorTriggerDelayedEvent extends Event {
  public let activator: wref<GameObject>;
}

public native class DoorControllerPS extends ScriptableDeviceComponentPS {
  public final native func IsOpen() -> Bool;
  public final native func IsLocked() -> Bool;
  public final native func IsSealed() -> Bool;
  public final native func IsDisabled() -> Bool;
  public final native func IsLiftDoor() -> Bool;
  public final native func GetDoorType() -> EDoorType;
  // An automatic door that shuts once its trigger is empty.
  public final native func ClosesItself() -> Bool;
  public final native func IsPlayerInTrigger() -> Bool;
  protected final native func SetOpenState(open: Bool);
  protected final native func SetLockState(locked: Bool);
  protected final native func SetSealState(sealed: Bool);

  public final func IsAutomatic() -> Bool {
    return Equals(this.GetDoorType(), EDoorType.Automatic);
  }
  // A locked, sealed or disabled door does not move for anybody.
  public func OnToggleOpen(evt: ref<ToggleOpen>) -> Bool {
    if this.IsDisabled() || this.IsLocked() || this.IsSealed() {
      return false;
    }
    this.SetIsOpened(!this.IsOpen());
    return true;
  }
  public func SetIsOpened(open: Bool) {
    this.SetOpenState(open);
  }
  public final func ForceUnlock() {
    this.SetLockState(false);
  }
  public final func ForceUnseal() {
    this.SetSealState(false);
  }
  // The story shuts the door and locks it (or seals it: no key opens it either).
  public func OnQuestForceLock(evt: ref<QuestForceLock>) -> Bool {
    this.SetLockState(true);
    this.SetIsOpened(false);
    return true;
  }
  public func OnQuestForceSeal(evt: ref<QuestForceSeal>) -> Bool {
    this.SetSealState(true);
    this.SetIsOpened(false);
    return true;
  }
  public func IsUserAuthorized(user: EntityID) -> Bool {
    return !this.IsLocked() && !this.IsSealed();
  }
}

public native class Door extends GameObject {
  public final native func GetDevicePS() -> ref<DoorControllerPS>;
  // The door's leaf as the player sees it; it follows the state, and lags behind it where the
  // game streamed the door in with another pose.
  public final native func IsVisuallyOpen() -> Bool;
  public final native func SetVisualOpenState(open: Bool);
  protected cb func OnGameAttached() -> Bool {
    return super.OnGameAttached();
  }
  protected cb func OnDetach() -> Bool {
    return super.OnDetach();
  }
  protected cb func OnDoorTriggerDelayedEvent(evt: ref<DoorTriggerDelayedEvent>) -> Bool {
    let ps = this.GetDevicePS();
    if ps.ClosesItself() && ps.IsOpen() && !ps.IsPlayerInTrigger() {
      ps.SetIsOpened(false);
    }
    return true;
  }
}

// A lift's controller: works while on, enabled and powered; a floor may ask for authorisation.
public native class LiftControllerPS extends ScriptableDeviceComponentPS {
  private let off: Bool;
  private let disabled: Bool;
  private let unpowered: Bool;
  private let playerAuthorized: Bool;
  private let floorAuthorized: array<Bool>;

  public final func IsON() -> Bool {
    return !this.off;
  }
  public final func IsDisabled() -> Bool {
    return this.disabled;
  }
  public final func IsUnpowered() -> Bool {
    return this.unpowered;
  }
  public final func TurnOnDevice() {
    this.off = false;
  }
  public final func TurnOffDevice() {
    this.off = true;
  }
  public final func ForceEnableDevice() {
    this.disabled = false;
  }
  public final func ForceDisableDevice() {
    this.disabled = true;
  }
  public final func PowerDevice() {
    this.unpowered = false;
  }
  public final func UnpowerDevice() {
    this.unpowered = true;
  }
  public func GameAttached() {}
  public func IsPlayerAuthorized() -> Bool {
    return this.playerAuthorized;
  }
  // The floors' own answers, one per floor from the lowest.
  public func GetFloorAuthorizationFromSlaves() {}
  public final func GetFloorCount() -> Int32 {
    return ArraySize(this.floorAuthorized);
  }
  public final func SetFloorCount(count: Int32) {
    ArrayResize(this.floorAuthorized, count);
  }
  public final func IsFloorAuthorized(floor: Int32) -> Bool {
    return floor >= 0 && floor < ArraySize(this.floorAuthorized) && this.floorAuthorized[floor];
  }
  public final func SetFloorAuthorized(floor: Int32, authorized: Bool) {
    if floor >= 0 && floor < ArraySize(this.floorAuthorized) {
      this.floorAuthorized[floor] = authorized;
    }
  }
}

// A lift car's terminal on one floor.
public native class ElevatorFloorTerminalControllerPS extends ScriptableDeviceComponentPS {}

public native class LiftDevice extends GameObject {
  private let liftPS: ref<LiftControllerPS>;
  public final func GetDevicePS() -> ref<LiftControllerPS> {
    if !IsDefined(this.liftPS) {
      this.liftPS = new LiftControllerPS();
    }
    return this.liftPS;
  }
  protected cb func OnGameAttached() -> Bool {
    this.GetDevicePS().GameAttached();
    return super.OnGameAttached();
  }
  protected cb func OnDetach() -> Bool {
    return super.OnDetach();
  }
}

// A security gate lets through who passes its scan; the scan takes its time.
public native class SecurityGateControllerPS extends ScriptableDeviceComponentPS {
  private let scanPassed: Bool;
  public func PerformScan() {
    this.scanPassed = false;
  }
  public final func IsScanPassed() -> Bool {
    return this.scanPassed;
  }
  public final func SetScanPassed(passed: Bool) {
    this.scanPassed = passed;
  }
}

public native class SecurityGateLockControllerPS extends ScriptableDeviceComponentPS {
  private let unlocked: Bool;
  public func IsLocked() -> Bool {
    return !this.unlocked;
  }
  public func LockGate() {
    this.unlocked = false;
  }
  public final func UnlockGate() {
    this.unlocked = true;
  }
}

public native class SecurityGateLock extends GameObject {
  private let lockPS: ref<SecurityGateLockControllerPS>;
  private let gateOpen: Bool;
  public final func GetDevicePS() -> ref<SecurityGateLockControllerPS> {
    if !IsDefined(this.lockPS) {
      this.lockPS = new SecurityGateLockControllerPS();
    }
    return this.lockPS;
  }
  // The lock takes over its gate: the gate stands as the lock says.
  protected cb func OnTakeControl() -> Bool {
    this.UpdateGatePosition();
    return true;
  }
  public final func UpdateGatePosition() {
    this.gateOpen = !this.GetDevicePS().IsLocked();
  }
  public final func IsGateOpen() -> Bool {
    return this.gateOpen;
  }
}
