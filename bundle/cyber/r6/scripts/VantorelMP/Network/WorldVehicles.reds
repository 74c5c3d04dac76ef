module Vantorel.Network.Managers

// The city's cars as server entities: their state lines and their tick. The feature itself is
// still to come: until then this answers what a missing feature answers.
public class VantorelWorldVehicles extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelWorldVehicles> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelWorldVehicles") as VantorelWorldVehicles;
  }

  // A sync line of the cars' kinds, split at "|".
  public func OnPacket(net: ref<NetworkGameSystem>, fields: array<String>) {}

  public func OnTick(net: ref<NetworkGameSystem>) {}
}
