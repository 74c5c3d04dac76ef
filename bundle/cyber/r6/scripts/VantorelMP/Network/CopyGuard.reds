module Vantorel.Network.Managers

// The guard over remote copies. It keeps the health per cent the server last sent for each copy
// (at most 97; the oldest goes first), which the copies' health reads and writes. Guarding the
// copies themselves is still to come: until then those calls do nothing.
public class VantorelCopyGuard extends ScriptableSystem {
  private let healths: array<ref<VantorelCopyHealth>>;

  public static func Get(game: GameInstance) -> ref<VantorelCopyGuard> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelCopyGuard") as VantorelCopyGuard;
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
