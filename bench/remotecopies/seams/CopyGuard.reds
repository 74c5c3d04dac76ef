module Vantorel.Network.Managers

// The copy guard as a missing feature answers: nothing is a copy, nothing is guarded.
public class VantorelCopyGuard extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelCopyGuard> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelCopyGuard") as VantorelCopyGuard;
  }

  public static func IsCopy(object: ref<GameObject>) -> Bool {
    return false;
  }

  public func CountHit() -> Bool {
    return false;
  }

  public func RestoreHealth(puppet: ref<ScriptedPuppet>) {}

  public func NetworkPercent(id: EntityID) -> Float {
    return 100.0;
  }

  public func SetNetworkPercent(id: EntityID, percent: Float) {}

  public func Guard(puppet: ref<ScriptedPuppet>, allowPose: Bool) {}

  public func KeepDown(puppet: ref<ScriptedPuppet>) {}

  public func ReleaseForDeath(puppet: ref<ScriptedPuppet>) {}
}
