module Vantorel.Vehicles

// Fuel and fuel stations. The feature itself is still to come: until then this answers what a
// missing feature answers.
public class VantorelFuelSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelFuelSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Vehicles.VantorelFuelSystem") as VantorelFuelSystem;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}

  // A text of this system that the owned-car system routes here.
  public func OnPacket(text: String) {}

  // The last known fuel level of the world vehicle in percent; -1 when unknown or endless.
  public func PercentOf(netId: String) -> Float {
    return -1.0;
  }

  // Its window (the station's or the garage list) is open.
  public func IsOpen() -> Bool {
    return false;
  }
}
