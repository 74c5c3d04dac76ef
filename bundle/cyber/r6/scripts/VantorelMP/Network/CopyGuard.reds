module Vantorel.Network.Managers

// The guard over remote copies. It keeps the health per cent the server last sent for each copy
// (at most 97; the oldest goes first), which the copies' health reads and writes, and puts a
// copy's health back after a local hit. Guarding the copies themselves is still to come: until
// then those calls do nothing.
public class VantorelCopyGuard extends ScriptableSystem {
  private let healths: array<ref<VantorelCopyHealth>>;
  private let hitsLogged: Int32;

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

  public func Guard(puppet: ref<ScriptedPuppet>, allowPose: Bool) {}

  public func KeepDown(puppet: ref<ScriptedPuppet>) {}

  public func ReleaseForDeath(puppet: ref<ScriptedPuppet>) {}
}

public class VantorelCopyHealth {
  public let id: EntityID;
  public let percent: Float;
}
