module Vantorel.World

import Vantorel.Network.Managers.*

// The game's doors report their changes to the door sync, and locked doors with floor behind them
// open up: there is no story to open them.

@addField(DoorControllerPS)
public let m_vantorelLocal: Bool;

@addField(DoorControllerPS)
public let m_vantorelByPlayer: Bool;

@addField(DoorControllerPS)
public let m_vantorelOpened: Bool;

@wrapMethod(Door)
protected cb func OnGameAttached() -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod();
  }
  VantorelDoorUnlock.Try(this, 0);
  let result = wrappedMethod();
  let sync = VantorelDoorSync.Get(GetGameInstance());
  if IsDefined(sync) {
    sync.Register(this);
  }
  return result;
}

@wrapMethod(Door)
protected cb func OnDetach() -> Bool {
  if VantorelMP_IsActive() {
    let sync = VantorelDoorSync.Get(GetGameInstance());
    if IsDefined(sync) {
      sync.Unregister(this);
    }
  }
  return wrappedMethod();
}

@wrapMethod(DoorControllerPS)
public func OnToggleOpen(evt: ref<ToggleOpen>) -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod(evt);
  }
  let executor = evt.GetExecutor();
  this.m_vantorelByPlayer = IsDefined(executor) && executor.IsPlayer();
  let result = wrappedMethod(evt);
  this.m_vantorelByPlayer = false;
  return result;
}

@wrapMethod(DoorControllerPS)
public func SetIsOpened(open: Bool) {
  wrappedMethod(open);
  if !VantorelMP_IsActive() || this.m_vantorelLocal {
    return;
  }
  let sync = VantorelDoorSync.Get(GetGameInstance());
  if IsDefined(sync) {
    sync.OnLocalChange(this, open, this.m_vantorelByPlayer);
  }
}

// The game shut an open door by itself: who last stood in its trigger, for the diagnostics.
@wrapMethod(Door)
protected cb func OnDoorTriggerDelayedEvent(evt: ref<DoorTriggerDelayedEvent>) -> Bool {
  if !VantorelMP_IsActive() {
    return wrappedMethod(evt);
  }
  let ps = this.GetDevicePS();
  let wasOpen = IsDefined(ps) && ps.IsOpen();
  let result = wrappedMethod(evt);
  let sync = VantorelDoorSync.Get(GetGameInstance());
  if wasOpen && !ps.IsOpen() && IsDefined(sync) {
    sync.NoteAutoClose(this, VantorelDoorSync.WhoText(evt.activator));
  }
  return result;
}

@wrapMethod(DoorControllerPS)
public func OnQuestForceLock(evt: ref<QuestForceLock>) -> Bool {
  let result = wrappedMethod(evt);
  if VantorelMP_IsActive() && this.m_vantorelOpened {
    VantorelDoorUnlock.OpenUp(this);
  }
  return result;
}

@wrapMethod(DoorControllerPS)
public func OnQuestForceSeal(evt: ref<QuestForceSeal>) -> Bool {
  let result = wrappedMethod(evt);
  if VantorelMP_IsActive() && this.m_vantorelOpened {
    VantorelDoorUnlock.OpenUp(this);
  }
  return result;
}

@wrapMethod(DoorControllerPS)
public func IsUserAuthorized(user: EntityID) -> Bool {
  if VantorelMP_IsActive() && this.m_vantorelOpened && !this.IsLocked() && !this.IsSealed() {
    return true;
  }
  return wrappedMethod(user);
}

// Brings the door to the state: 0 there, 1 moving towards it, 2 the player stands in the doorway,
// 3 no state or a lift door, 4 disabled, 5 an automatic door the player stands in, 6 a local
// change is waiting. A door whose state is right but whose leaf is not moves its leaf only when
// forced (after a miss).
@addMethod(Door)
public func VantorelNetApply(open: Bool, force: Bool) -> Int32 {
  let ps = this.GetDevicePS();
  if !IsDefined(ps) || ps.IsLiftDoor() {
    return 3;
  }
  if ps.m_vantorelLocal {
    return 6;
  }
  if Equals(ps.IsOpen(), open) && Equals(this.IsVisuallyOpen(), open) {
    return 0;
  }
  if ps.IsDisabled() {
    return 4;
  }
  if open {
    if ps.IsLocked() || ps.IsSealed() {
      VantorelDoorUnlock.OpenUp(ps);
    }
    this.VantorelMove(ps, true, force);
    return 1;
  }
  if ps.IsAutomatic() && ps.ClosesItself() && ps.IsPlayerInTrigger() {
    return 5;
  }
  if this.VantorelPlayerInDoorway() {
    return 2;
  }
  this.VantorelMove(ps, false, force);
  return 1;
}

// The state when it differs, else, when forced, the leaf; the change is the sync's own.
@addMethod(Door)
public func VantorelMove(ps: ref<DoorControllerPS>, open: Bool, force: Bool) {
  if !Equals(ps.IsOpen(), open) {
    ps.m_vantorelLocal = true;
    ps.SetIsOpened(open);
    ps.m_vantorelLocal = false;
    return;
  }
  if force {
    this.SetVisualOpenState(open);
  }
}

// Within 2.5 m of height, less than 0.6 m deep and 0.9 m to the side of the door's centre.
@addMethod(Door)
public func VantorelPlayerInDoorway() -> Bool {
  let player = GetPlayer(GetGameInstance());
  if !IsDefined(player) {
    return false;
  }
  let at = player.GetWorldPosition();
  let centre = this.GetWorldPosition();
  let offset = new Vector4(at.X - centre.X, at.Y - centre.Y, at.Z - centre.Z, 0.0);
  let facing = this.GetWorldOrientation();
  let deep = AbsF(Vector4.Dot(offset, Quaternion.GetForward(facing)));
  let side = AbsF(Vector4.Dot(offset, Quaternion.GetRight(facing)));
  return AbsF(offset.Z) <= 2.5 && deep < 0.6 && side < 0.9;
}

@addMethod(Door)
public func VantorelStateText() -> String {
  let ps = this.GetDevicePS();
  return (ps.IsOpen() ? "open" : "closed") + (ps.IsLocked() ? " locked" : "") + (ps.IsSealed() ? " sealed" : "");
}

// The unlock rule: a locked or sealed door with static floor 1.5 m in front of it and behind it
// opens up; else it is tried again 3 s later and then every 4 s, four times in all.
public class VantorelDoorUnlock extends DelayCallback {
  public let door: wref<Door>;
  public let tries: Int32;

  public static func Try(door: ref<Door>, tries: Int32) {
    if VantorelGameThread.IsOff() {
      let later = new VantorelDoorUnlock();
      later.door = door;
      later.tries = tries;
      VantorelGameThread.Defer(later);
      return;
    }
    let ps = door.GetDevicePS();
    if !IsDefined(ps) || Equals(ps.GetDoorType(), EDoorType.None) {
      return;
    }
    if !ps.IsLocked() && !ps.IsSealed() {
      ps.m_vantorelOpened = true;
      return;
    }
    let name = door.GetClassName();
    if VantorelDoorUnlock.FloorOnBothSides(door) {
      VantorelInteriors.Log("door " + NameToString(name) + " locked " + (ps.IsLocked() ? "1" : "0") + " sealed " + (ps.IsSealed() ? "1" : "0") + " -> unlocked");
      VantorelDoorUnlock.OpenUp(ps);
      return;
    }
    VantorelInteriors.Log("door " + NameToString(name) + " kept locked: no floor behind");
    if tries >= 4 {
      return;
    }
    let later = new VantorelDoorUnlock();
    later.door = door;
    later.tries = tries + 1;
    NetworkGameSystem.Later(GetGameInstance(), later, tries == 0 ? 3.0 : 4.0);
  }

  public static func OpenUp(ps: ref<DoorControllerPS>) {
    ps.m_vantorelOpened = true;
    ps.ForceUnlock();
    ps.ForceUnseal();
  }

  public static func FloorOnBothSides(door: ref<Door>) -> Bool {
    let game = GetGameInstance();
    let forward = Quaternion.GetForward(door.GetWorldOrientation());
    let centre = door.GetWorldPosition();
    let front = new Vector4(centre.X + forward.X * 1.5, centre.Y + forward.Y * 1.5, centre.Z, 1.0);
    let back = new Vector4(centre.X - forward.X * 1.5, centre.Y - forward.Y * 1.5, centre.Z, 1.0);
    return VantorelStaticFloorBelow(game, front).hit && VantorelStaticFloorBelow(game, back).hit;
  }

  public func Call() {
    let door = this.door;
    if IsDefined(door) {
      VantorelDoorUnlock.Try(door, this.tries);
    }
  }
}
