module Vantorel.Network.Managers

// The guard over remote copies. A copy is a game NPC under network control that the game must
// not treat as one: it is kept immortal, neutral to the player, senseless, relaxed, out of
// workspots and standing, unless the server says it is down. It keeps the health per cent the
// server last sent for each copy (at most 97; the oldest goes first), which the copies' health
// reads and writes, and puts a copy's health back after a local hit.
public class VantorelCopyGuard extends ScriptableSystem {
  private let healths: array<ref<VantorelCopyHealth>>;
  private let hitsLogged: Int32;
  private let downsLogged: Int32;
  private let standUpsLogged: Int32;
  // Living copies found in ragdoll, at most 32; the oldest goes first.
  private let fallen: array<EntityID>;
  private let replacedOnce: Bool;
  private let lastReplaced: Float;

  public static func Get(game: GameInstance) -> ref<VantorelCopyGuard> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelCopyGuard") as VantorelCopyGuard;
  }

  // Whether the object is a remote player's copy; never the player, and nothing outside a session.
  public static func IsCopy(object: ref<GameObject>) -> Bool {
    if !IsDefined(object) || object.IsPlayer() || !VantorelMP_IsActive() {
      return false;
    }
    let net = GameInstance.GetNetworkGameSystem();
    return IsDefined(net) && net.IsRemoteEntity(object.GetEntityID());
  }

  // Counts a hit to log; true for the first 40, so that a fight cannot flood the log.
  public func CountHit() -> Bool {
    if this.hitsLogged > 40 {
      return false;
    }
    this.hitsLogged += 1;
    return this.hitsLogged <= 40;
  }

  // The server owns a copy's health: a local hit is taken back to the last per cent it sent.
  public func RestoreHealth(puppet: ref<ScriptedPuppet>) {
    if !IsDefined(puppet) {
      return;
    }
    let id = puppet.GetEntityID();
    VantorelSetHealth(this.GetGameInstance(), id, MaxF(1.0, this.NetworkPercent(id)));
  }

  // 100 for a copy the server has not reported.
  public func NetworkPercent(id: EntityID) -> Float {
    for health in this.healths {
      if Equals(health.id, id) {
        return health.percent;
      }
    }
    return 100.0;
  }

  public func SetNetworkPercent(id: EntityID, percent: Float) {
    for health in this.healths {
      if Equals(health.id, id) {
        health.percent = percent;
        return;
      }
    }
    if ArraySize(this.healths) > 96 {
      ArrayErase(this.healths, 0);
    }
    let added = new VantorelCopyHealth();
    added.id = id;
    added.percent = percent;
    ArrayPush(this.healths, added);
  }

  // Twice a second per rendered copy; `allowPose` while an emote or a vehicle seat holds it.
  public func Guard(puppet: ref<ScriptedPuppet>, allowPose: Bool) {
    let npc = puppet as NPCPuppet;
    if !IsDefined(npc) || !npc.IsAttached() || npc.IsDead() {
      return;
    }
    let gods = GameInstance.GetGodModeSystem(this.GetGameInstance());
    let id = npc.GetEntityID();
    if IsDefined(gods) && !gods.HasGodMode(id, gameGodModeType.Immortal) {
      gods.AddGodMode(id, gameGodModeType.Immortal, n"VantorelCopy");
      let swap = new ReactionPresetSwapEvent();
      swap.mappingName = n"NoReaction";
      npc.QueueEvent(swap);
    }
    this.MakeNeutral(npc);
    let senses = npc.GetSensesComponent();
    if IsDefined(senses) && senses.IsEnabled() {
      senses.Toggle(false);
    }
    if !Equals(npc.GetHighLevelStateFromBlackboard(), gamedataNPCHighLevelState.Relaxed) {
      npc.ChangeHighLevelState(gamedataNPCHighLevelState.Relaxed);
      npc.GetTargetTrackerComponent().ClearThreats();
      npc.GetStimReactionComponent().VantorelDropReaction();
    }
    if allowPose {
      return;
    }
    this.EndWorkspot(npc);
    this.KeepUp(npc);
  }

  // A copy the server says is down falls into ragdoll and stays there.
  public func KeepDown(puppet: ref<ScriptedPuppet>) {
    let npc = puppet as NPCPuppet;
    if !IsDefined(npc) || !npc.IsAttached() || npc.IsDead() || npc.IsRagdolling() {
      return;
    }
    this.EndWorkspot(npc);
    npc.GetRagdollComponent().Toggle(true);
    npc.QueueEvent(CreateForceRagdollEvent(n"VantorelDowned"));
    if this.downsLogged < 20 {
      this.downsLogged += 1;
      this.Log(EntityID.ToDebugString(npc.GetEntityID()) + " is down: ragdoll requested");
    }
  }

  // A dead copy leaves the guard: the game may kill it and keep it lying.
  public func ReleaseForDeath(puppet: ref<ScriptedPuppet>) {
    if !IsDefined(puppet) {
      return;
    }
    let id = puppet.GetEntityID();
    ArrayRemove(this.fallen, id);
    let gods = GameInstance.GetGodModeSystem(this.GetGameInstance());
    if IsDefined(gods) {
      gods.ClearGodMode(id, n"VantorelCopy");
    }
  }

  // Copies are cloned from a companion's record, and the game neither damages a friend nor lets
  // the player aim at one.
  private func MakeNeutral(npc: ref<NPCPuppet>) {
    let player = GetPlayer(this.GetGameInstance());
    if !IsDefined(player) {
      return;
    }
    let mine = npc.GetAttitudeAgent();
    let theirs = player.GetAttitudeAgent();
    if Equals(mine.GetAttitudeTowards(theirs), EAIAttitude.AIA_Neutral) {
      return;
    }
    mine.SetAttitudeTowards(theirs, EAIAttitude.AIA_Neutral);
    theirs.SetAttitudeTowards(mine, EAIAttitude.AIA_Neutral);
    this.Log(EntityID.ToDebugString(npc.GetEntityID()) + " made neutral to the player");
  }

  private func EndWorkspot(npc: ref<NPCPuppet>) {
    let workspots = GameInstance.GetWorkspotSystem(this.GetGameInstance());
    if !IsDefined(workspots) || !workspots.IsActorInWorkspot(npc) {
      return;
    }
    workspots.SendFastExitSignal(npc);
    workspots.StopInDevice(npc);
  }

  // Living copies must stand: one in ragdoll gets up, or is replaced by a fresh one when it
  // stays down, at most one replacement every 3 s.
  private func KeepUp(npc: ref<NPCPuppet>) {
    let id = npc.GetEntityID();
    if !npc.IsRagdolling() {
      ArrayRemove(this.fallen, id);
      npc.VantorelRagdollOff();
      return;
    }
    if !ArrayContains(this.fallen, id) {
      if ArraySize(this.fallen) >= 32 {
        ArrayErase(this.fallen, 0);
      }
      ArrayPush(this.fallen, id);
      npc.QueueEvent(CreateDisableRagdollEvent(n"VantorelAlive"));
      this.LogStandUp("a living copy fell into ragdoll: ragdoll off");
      return;
    }
    let game = this.GetGameInstance();
    let sync = VantorelRemoteSync.Get(game);
    let netId = IsDefined(sync) ? sync.NetIdOf(npc) : "";
    let net = GameInstance.GetNetworkGameSystem();
    let now = VantorelSimSeconds(game);
    if !IsDefined(net) || Equals(netId, "") || (this.replacedOnce && now - this.lastReplaced < 3.0) {
      npc.QueueEvent(CreateDisableRagdollEvent(n"VantorelAlive"));
      return;
    }
    ArrayRemove(this.fallen, id);
    this.replacedOnce = true;
    this.lastReplaced = now;
    net.RespawnRemote(netId);
    this.LogStandUp("living copy " + netId + " still in ragdoll: replaced by a fresh one");
  }

  private func LogStandUp(text: String) {
    if this.standUpsLogged < 20 {
      this.standUpsLogged += 1;
      this.Log(text);
    }
  }

  private func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[guard] " + text);
    }
  }
}

// Switches the NPC's ragdoll off, so that nothing but a request puts it down.
@addMethod(NPCPuppet)
public func VantorelRagdollOff() {
  let ragdoll = this.GetRagdollComponent();
  if IsDefined(ragdoll) && ragdoll.IsEnabled() {
    ragdoll.Toggle(false);
  }
}

@addMethod(ReactionManagerComponent)
public func VantorelDropReaction() {
  this.SetDesiredReactionData(null);
}

public class VantorelCopyHealth {
  public let id: EntityID;
  public let percent: Float;
}
