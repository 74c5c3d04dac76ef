module Vantorel.Vehicles

// Fuel and fuel stations. The feature itself is still to come: until then this answers what a
// missing feature answers.
public class VantorelFuelSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelFuelSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Vehicles.VantorelFuelSystem") as VantorelFuelSystem;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
