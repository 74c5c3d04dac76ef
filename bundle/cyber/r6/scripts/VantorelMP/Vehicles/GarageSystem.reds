module Vantorel.Vehicles

// Garages and the city parking. The feature itself is still to come: until then this answers what
// a missing feature answers.
public class VantorelGarageSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelGarageSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Vehicles.VantorelGarageSystem") as VantorelGarageSystem;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}

  // A text of this system that the owned-car system routes here.
  public func OnPacket(text: String) {}

  // Its window (the station's or the garage list) is open.
  public func IsOpen() -> Bool {
    return false;
  }
}
