module Vantorel.Vehicles

// The car part of the HUD page's state: the speedometer of the car the player drives. The feature
// itself is still to come: until then there is no speedometer record.
public class VantorelVehicleHud {
  private let game: GameInstance;

  public static func Create(game: GameInstance) -> ref<VantorelVehicleHud> {
    let hud = new VantorelVehicleHud();
    hud.game = game;
    return hud;
  }

  // The speedometer record as JSON; empty for none.
  public func Json(now: Float) -> String {
    return "";
  }
}
