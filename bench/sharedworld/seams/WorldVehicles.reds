module Vantorel.Network.Managers

// The city's cars as a missing feature answers: their lines and ticks change nothing.
public class VantorelWorldVehicles extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelWorldVehicles> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelWorldVehicles") as VantorelWorldVehicles;
  }

  public func OnPacket(net: ref<NetworkGameSystem>, fields: array<String>) {}

  public func OnTick(net: ref<NetworkGameSystem>) {}
}
