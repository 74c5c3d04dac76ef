module Vantorel.Network.Managers

import Vantorel.World.VantorelTeleport

// Remote players' copies: spawning and removal, moves, stance, feet, animation inputs, aim,
// the guard, weapons, shots and health. The plug-in calls each by name; each checks the entity's
// class and state first and otherwise gives its neutral result.

@addMethod(NetworkGameSystem)
public func SpawnRemoteEntity(netId: String, entityName: TweakDBID, crowd: TweakDBID, worldPosition: Vector4, worldOrientation: Quaternion) -> EntityID {
  let game = this.GetGameInstance();
  let mode = this.AvatarMode();
  let record = entityName;
  let blueprint: ref<DynamicEntitySpec>;
  if Equals(mode, "look") || Equals(mode, "parts") {
    // Without the player's own look or parts the copy is a plain citizen.
    record = crowd;
    let sync = VantorelRemoteSync.Get(game);
    if IsDefined(sync) {
      blueprint = Equals(mode, "look") ? sync.LookSpec(netId) : sync.AvatarSpec(netId);
    }
  }
  if !IsDefined(blueprint) {
    blueprint = new DynamicEntitySpec();
    blueprint.recordID = record;
  }
  blueprint.position = worldPosition;
  blueprint.orientation = worldOrientation;
  // The server decides when a copy goes, not the streaming.
  blueprint.alwaysSpawned = true;
  blueprint.persistState = false;
  blueprint.persistSpawn = false;
  let tags: array<CName>;
  ArrayPush(tags, n"RED4ext");
  blueprint.tags = tags;
  return GameInstance.GetDynamicEntitySystem(game).CreateEntity(blueprint);
}

@addMethod(NetworkGameSystem)
public func DestroyTransientEntity(entityId: EntityID) {
  let game = this.GetGameInstance();
  let gone = VantorelEntityGone.Get(game);
  if IsDefined(gone) {
    gone.Track(game, entityId);
  }
  if VantorelIdSet(entityId) && Equals(VantorelLocalSeat(game), entityId) {
    this.Log("[wv] the vehicle under the player is removed, the player gets out first");
    VantorelTeleport.Unmount(game);
    let later = new VantorelDeleteEntityLater();
    later.game = game;
    later.id = entityId;
    NetworkGameSystem.Later(game, later, 0.5);
    return;
  }
  GameInstance.GetDynamicEntitySystem(game).DeleteEntity(entityId);
}

@addMethod(NetworkGameSystem)
public func TeleportPuppet(puppet: ref<ScriptedPuppet>, position: Vector4, rotation: Float) -> ref<AICommand> {
  if !IsDefined(puppet) {
    return null;
  }
  let ai = puppet.GetAIControllerComponent();
  if !IsDefined(ai) {
    return null;
  }
  let command = new AITeleportCommand();
  command.position = position;
  command.rotation = rotation;
  command.doNavTest = false;
  ai.SendCommand(command);
  puppet.EnableCollision(false);
  ai.ForceTickNextFrame();
  return command;
}

// Move classes: 0 idle, 1 walk, 2 run, 3 sprint. The yaw is the plug-in's; the AI turns itself.
@addMethod(NetworkGameSystem)
public func MoveRemotePuppet(entity: ref<Entity>, target: Vector4, yaw: Float, moveClass: Int32) -> ref<AICommand> {
  let puppet = entity as ScriptedPuppet;
  if !IsDefined(puppet) || puppet.IsDead() {
    return null;
  }
  let distance = VantorelDistance(puppet.GetWorldPosition(), target);
  if distance > 12.0 || (moveClass == 0 && distance < 0.6) {
    return null;
  }
  let ai = puppet.GetAIControllerComponent();
  if !IsDefined(ai) {
    return null;
  }
  let command = new AIMoveToCommand();
  command.target = target;
  command.movementType = moveClass >= 3 ? moveMovementType.Sprint : (moveClass == 2 ? moveMovementType.Run : moveMovementType.Walk);
  command.ignoreNavigation = true;
  command.useStart = false;
  command.useStop = moveClass == 0;
  command.desiredDistanceFromTarget = 0.1;
  command.finishWhenDestinationReached = true;
  command.rotateEntityTowardsFacingTarget = false;
  ai.SendCommand(command);
  ai.ForceTickNextFrame();
  return command;
}

@addMethod(NetworkGameSystem)
public func StopAICommand(puppet: ref<ScriptedPuppet>, command: ref<AICommand>) {
  if !IsDefined(puppet) || !IsDefined(command) {
    return;
  }
  let ai = puppet.GetAIControllerComponent();
  if !IsDefined(ai) || Equals(ai.GetCommandState(command), AICommandState.Success) {
    return;
  }
  ai.CancelCommand(command);
}

@addMethod(NetworkGameSystem)
public func SetRemoteCrouch(entity: ref<Entity>, crouch: Bool) {
  let npc = entity as NPCPuppet;
  if !IsDefined(npc) || npc.IsDead() {
    return;
  }
  npc.SetStance(crouch ? gamedataNPCStanceState.Crouch : gamedataNPCStanceState.Stand);
  let anim = npc.GetAnimationControllerComponent();
  if !IsDefined(anim) {
    return;
  }
  let stance = new AnimFeature_NPCState();
  stance.state = crouch ? 2 : 3;
  anim.ApplyFeature(n"stanceState", stance);
  let weight = crouch ? 1.0 : 0.0;
  anim.SetAnimWrapperWeight(n"inCrouch", weight);
  anim.SetAnimWrapperWeight(n"stealthLocomotion", weight);
}

@addMethod(NetworkGameSystem)
public func SetRemoteStrafe(entity: ref<Entity>, on: Bool) {
  let anim = VantorelAttachedAnimation(entity as NPCPuppet);
  if IsDefined(anim) {
    anim.SetAnimWrapperWeight(n"VantorelStrafe", on ? 1.0 : 0.0);
  }
}

@addMethod(NetworkGameSystem)
public func CopyFoot(entity: ref<Entity>, left: Bool) -> Vector4 {
  let none = new Vector4(0.0, 0.0, 0.0, 0.0);
  let puppet = entity as ScriptedPuppet;
  if !IsDefined(puppet) {
    return none;
  }
  let slots = puppet.GetSlotComponent();
  if !IsDefined(slots) {
    return none;
  }
  let foot = slots.GetSlotWorldPosition(left ? n"LeftFoot" : n"RightFoot");
  if foot.W < 0.5 {
    return none;
  }
  return new Vector4(foot.X, foot.Y, foot.Z, 1.0);
}

@addMethod(NetworkGameSystem)
public func ApplyRemoteFeature(entity: ref<Entity>, name: CName, feature: ref<AnimFeature>) {
  let anim = VantorelAttachedAnimation(entity as NPCPuppet);
  if IsDefined(anim) && IsDefined(feature) {
    anim.ApplyFeature(name, feature);
  }
}

@addMethod(NetworkGameSystem)
public func SetRemoteAim(entity: ref<Entity>, pitch: Float, yaw: Float) {
  let puppet = entity as ScriptedPuppet;
  let aim = VantorelRemoteAim.Get(this.GetGameInstance());
  if IsDefined(puppet) && IsDefined(aim) {
    aim.Apply(puppet, pitch, yaw);
  }
}

@addMethod(NetworkGameSystem)
public func GuardRemoteCopy(entity: ref<Entity>, allowPose: Bool) {
  let puppet = entity as ScriptedPuppet;
  let guard = VantorelCopyGuard.Get(this.GetGameInstance());
  if IsDefined(puppet) && IsDefined(guard) {
    guard.Guard(puppet, allowPose);
  }
}

@addMethod(NetworkGameSystem)
public func KeepRemoteDown(entity: ref<Entity>) {
  let puppet = entity as ScriptedPuppet;
  let guard = VantorelCopyGuard.Get(this.GetGameInstance());
  if IsDefined(puppet) && IsDefined(guard) {
    guard.KeepDown(puppet);
  }
}

@addMethod(NetworkGameSystem)
public func DoubleArmed(copy: ref<Entity>) -> Bool {
  let puppet = copy as ScriptedPuppet;
  let weapons = VantorelCopyWeapons.Get(this.GetGameInstance());
  if !IsDefined(puppet) || !IsDefined(weapons) {
    return false;
  }
  let empty: TweakDBID;
  return !Equals(weapons.Held(puppet), empty);
}

// False when the copy or the weapons system is missing, so that the plug-in tries again.
@addMethod(NetworkGameSystem)
public func ApplyRemoteEquip(entity: ref<Entity>, item: TweakDBID, slot: TweakDBID, unequip: Bool) -> Bool {
  let puppet = entity as ScriptedPuppet;
  let weapons = VantorelCopyWeapons.Get(this.GetGameInstance());
  if !IsDefined(puppet) || !IsDefined(weapons) {
    return false;
  }
  let empty: TweakDBID;
  weapons.Want(puppet, unequip ? empty : item);
  return true;
}

@addMethod(NetworkGameSystem)
public func RemoteShoot(entity: ref<Entity>) {
  let puppet = entity as ScriptedPuppet;
  if !IsDefined(puppet) {
    return;
  }
  let weapon = puppet.GetActiveWeapon();
  if !IsDefined(weapon) {
    return;
  }
  GameObjectEffectHelper.StartEffectEvent(weapon, n"muzzle_flash");
  if this.ConfigNumber("copy_shot_sound", 1.0) > 0.5 {
    let sound = VantorelCopyShotSound.Get(this.GetGameInstance());
    if IsDefined(sound) {
      sound.Shot(puppet, weapon);
    }
  }
  if this.ConfigNumber("copy_shot_native", 0.0) > 0.5 && puppet.IsAttached() {
    // Fired from high above, straight up: the weapon plays its own shot and hits nobody.
    let at = puppet.GetWorldPosition();
    weapon.ShootStraight(new Vector4(at.X, at.Y, at.Z + 400.0, 1.0), new Vector4(0.0, 0.0, 1.0, 0.0));
    let anim = weapon.GetAnimationControllerComponent();
    if IsDefined(anim) {
      anim.PushEvent(n"Shoot");
    }
  }
}

@addMethod(NetworkGameSystem)
public func ApplyRemoteHealth(entity: ref<Entity>, health: Float, maxHealth: Float, dead: Bool) {
  let puppet = entity as ScriptedPuppet;
  if !IsDefined(puppet) {
    return;
  }
  let game = this.GetGameInstance();
  let id = puppet.GetEntityID();
  let guard = VantorelCopyGuard.Get(game);
  let before = IsDefined(guard) ? guard.NetworkPercent(id) : 100.0;
  let percent = dead ? 0.0 : MaxF(1.0, 100.0 * health / MaxF(1.0, maxHealth));
  if IsDefined(guard) {
    guard.SetNetworkPercent(id, percent);
  }
  if dead {
    if this.ConfigNumber("copy_down_kill", 0.0) > 0.5 {
      if IsDefined(guard) {
        guard.ReleaseForDeath(puppet);
      }
      let modes = GameInstance.GetGodModeSystem(game);
      if IsDefined(modes) {
        modes.ClearGodMode(id, n"Default");
      }
      VantorelSetHealth(game, id, 0.0);
      puppet.Kill(null, false, false);
      puppet.QueueEvent(CreateForceRagdollEvent(n"VantorelDowned"));
    }
    return;
  }
  let fell = before - percent;
  if fell > 0.5 && puppet.IsAttached() && this.ConfigNumber("copy_hit_anim", 1.0) > 0.5 && !VantorelSwinging(game, puppet) {
    this.PlayHit(puppet, fell >= 10.0);
  }
  VantorelSetHealth(game, id, percent);
}

@addMethod(NetworkGameSystem)
private func PlayHit(puppet: ref<ScriptedPuppet>, impact: Bool) {
  let anim = puppet.GetAnimationControllerComponent();
  if !IsDefined(anim) {
    return;
  }
  let hit = new AnimFeature_HitReactionsData();
  hit.hitType = Cast<Int32>(EnumInt(impact ? animHitReactionType.Impact : animHitReactionType.Twitch));
  hit.hitIntensity = 1;
  hit.hitBodyPart = 1;
  hit.animVariation = RandRange(0, 3);
  anim.ApplyFeature(n"hit", hit);
  anim.PushEvent(n"hit");
  this.LayerPause(puppet.GetEntityID(), impact ? 1.2 : 0.6);
}

// The animation controller of a living copy in the world; null otherwise.
public func VantorelAttachedAnimation(npc: ref<NPCPuppet>) -> ref<AnimationControllerComponent> {
  if !IsDefined(npc) || !npc.IsAttached() {
    return null;
  }
  return npc.GetAnimationControllerComponent();
}

public func VantorelSwinging(game: GameInstance, puppet: ref<ScriptedPuppet>) -> Bool {
  let acts = VantorelRemoteActs.Get(game);
  return IsDefined(acts) && acts.IsSwinging(puppet);
}

// Sets the entity's health pool to a per cent of its maximum.
public func VantorelSetHealth(game: GameInstance, id: EntityID, percent: Float) {
  let pools = GameInstance.GetStatPoolsSystem(game);
  if IsDefined(pools) {
    pools.RequestSettingStatPoolValue(ToStatsObjectID(id), gamedataStatPoolType.Health, percent, null, true);
  }
}
