module Vantorel.Network.Managers

// The local player's actions for the plug-in's action tracker: input, getting into and out of
// vehicles, items put on and taken off, the player's shots, and hits on remote copies. Outside a
// session every hook is the game's method alone.

@wrapMethod(PlayerPuppet)
protected cb func OnAction(action: ref<ListenerAction>, consumer: ref<ListenerActionConsumer>) -> Bool {
  let result = wrappedMethod(action, consumer);
  let tracker = VantorelTracker();
  if IsDefined(tracker) && IsDefined(action) {
    tracker.RecordPlayerAction(action.GetName(), action.GetType(), action.GetValue());
  }
  return result;
}

@wrapMethod(PlayerPuppet)
protected cb func OnMountingEvent(evt: ref<MountingEvent>) -> Bool {
  let result = wrappedMethod(evt);
  let tracker = VantorelTracker();
  if IsDefined(tracker) {
    tracker.OnMounting(evt);
  }
  return result;
}

@wrapMethod(PlayerPuppet)
protected cb func OnUnmountingEvent(evt: ref<UnmountingEvent>) -> Bool {
  let result = wrappedMethod(evt);
  let tracker = VantorelTracker();
  if IsDefined(tracker) {
    tracker.OnUnmounting(evt);
  }
  return result;
}

@wrapMethod(PlayerPuppet)
protected func OnItemEquipped(slot: TweakDBID, item: ItemID) {
  wrappedMethod(slot, item);
  let tracker = VantorelTracker();
  if IsDefined(tracker) {
    tracker.OnItemEquipped(slot, item, RPGManager.IsItemWeapon(item));
  }
}

@wrapMethod(PlayerPuppet)
protected func OnItemUnequipped(slot: TweakDBID, item: ItemID) {
  wrappedMethod(slot, item);
  let tracker = VantorelTracker();
  if IsDefined(tracker) {
    tracker.OnItemUnequipped(slot, item, RPGManager.IsItemWeapon(item));
  }
}

// The player's shot goes to the plug-in with the weapon in the right hand and where the camera
// looks from; a shot of anyone else's weapon is the game's alone.
@wrapMethod(ShootEvents)
protected func OnEnter(stateContext: ref<StateContext>, scriptInterface: ref<StateGameScriptInterface>) {
  wrappedMethod(stateContext, scriptInterface);
  let tracker = VantorelTracker();
  if !IsDefined(tracker) || !IsDefined(scriptInterface) {
    return;
  }
  let shooter = scriptInterface.executionOwner;
  if !IsDefined(shooter) || !shooter.IsPlayer() {
    return;
  }
  let cameras = GameInstance.GetCameraSystem(GetGameInstance());
  let camera: Transform;
  cameras.GetActiveCameraWorldTransform(camera);
  tracker.OnLocalShoot(VantorelRightHandRecord(shooter), camera.position, cameras.GetActiveCameraForward());
}

// The record of the weapon in the right hand; the empty record without one.
public func VantorelRightHandRecord(holder: ref<GameObject>) -> TweakDBID {
  let weapon = GameInstance.GetTransactionSystem(GetGameInstance()).GetItemInSlot(holder, t"AttachmentSlots.WeaponRight");
  let none: TweakDBID;
  return IsDefined(weapon) ? ItemID.GetTDBID(weapon.GetItemID()) : none;
}

// Before the game's handler, while the copy is still as the hit found it.
@wrapMethod(NPCPuppet)
protected cb func OnHit(evt: ref<gameHitEvent>) -> Bool {
  VantorelReportCopyHit(this, evt);
  return wrappedMethod(evt);
}

// The server owns a copy's health: the game's local damage is taken back.
@wrapMethod(ScriptedPuppet)
protected cb func OnDamageReceived(evt: ref<gameDamageReceivedEvent>) -> Bool {
  let result = wrappedMethod(evt);
  if VantorelCopyGuard.IsCopy(this) {
    let guard = VantorelCopyGuard.Get(GetGameInstance());
    if IsDefined(guard) {
      guard.RestoreHealth(this);
    }
  }
  return result;
}

// The tracker in a session; null outside one.
public func VantorelTracker() -> ref<PlayerActionTracker> {
  if !VantorelMP_IsActive() {
    return null;
  }
  let net = GameInstance.GetNetworkGameSystem();
  if !IsDefined(net) {
    return null;
  }
  return net.playerActionTracker;
}

// A hit of the player's on a remote copy goes to the plug-in with the body part it struck.
public func VantorelReportCopyHit(copy: ref<NPCPuppet>, evt: ref<gameHitEvent>) {
  if !IsDefined(evt) || !IsDefined(evt.attackData) || evt.attackData.HasFlag(hitFlag.VehicleDamage) || !VantorelCopyGuard.IsCopy(copy) {
    return;
  }
  let instigator = evt.attackData.GetInstigator();
  let type = evt.attackData.GetAttackType();
  if !IsDefined(instigator) || !instigator.IsPlayer() || !VantorelReportedAttack(type) {
    return;
  }
  let tracker = VantorelTracker();
  if !IsDefined(tracker) {
    return;
  }
  let part = VantorelBodyPart(evt.hitPosition.Z - copy.GetWorldPosition().Z);
  let melee = VantorelMeleeAttack(type);
  tracker.OnRemotePuppetDamaged(copy.GetEntityID(), 1.0, evt.hitPosition, part, melee);
  let guard = VantorelCopyGuard.Get(GetGameInstance());
  let net = GameInstance.GetNetworkGameSystem();
  if !IsDefined(guard) || !guard.CountHit() || !IsDefined(net) {
    return;
  }
  let kind = melee ? " melee" : " shot";
  net.Log("[hit] sent " + EntityID.ToDebugString(copy.GetEntityID()) + " part " + IntToString(part) + kind + " type " + VantorelAttackName(type));
}

// 1 head (above 1.45 m over the feet), 2 legs (below 0.8 m), else 0 the body.
public func VantorelBodyPart(height: Float) -> Int32 {
  if height > 1.45 {
    return 1;
  }
  if height < 0.8 {
    return 2;
  }
  return 0;
}

public func VantorelAttackName(type: gamedataAttackType) -> String {
  let names = StrSplit("ChargedWhipAttack,Direct,Effect,Explosion,GuardBreak,Hack,Melee,PressureWave,QuickMelee,Ranged,Reflect,StrongMelee,Thrown,WhipAttack", ",");
  let index = Cast<Int32>(EnumInt(type));
  if index < 0 || index >= ArraySize(names) {
    return IntToString(index);
  }
  return names[index];
}

public func VantorelMeleeAttack(type: gamedataAttackType) -> Bool {
  return Equals(type, gamedataAttackType.Melee) || Equals(type, gamedataAttackType.QuickMelee) || Equals(type, gamedataAttackType.StrongMelee);
}

public func VantorelReportedAttack(type: gamedataAttackType) -> Bool {
  return VantorelMeleeAttack(type) || Equals(type, gamedataAttackType.Ranged) || Equals(type, gamedataAttackType.Direct);
}
