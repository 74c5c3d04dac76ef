module Vantorel.Vehicles

// Owned cars and the dealership. The feature itself is still to come: until then this answers what
// a missing feature answers.
public class VantorelVehicleSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelVehicleSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Vehicles.VantorelVehicleSystem") as VantorelVehicleSystem;
  }

  // The character system offers each character-channel text here, after the civil jobs.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelVehicleSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    return false;
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}

  // The player stands in the dealer's showroom.
  public func IsInShowroom() -> Bool {
    return false;
  }

  // Paints the car in a colour of the server's format; false while it cannot yet.
  public func Paint(vehicle: ref<VehicleObject>, color: String) -> Bool {
    return false;
  }
}
