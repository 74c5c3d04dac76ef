module Vantorel.Vehicles

import Vantorel.Jobs.VantorelJobHint
import Vantorel.World.VantorelPlace
import Vantorel.World.VantorelPlacesSystem
import Vantorel.World.VantorelTeleport

// "Автосалон" at a dealership: on foot within 6 m of a place of category "cardealer".
public class VantorelDealerHint {
  private let hint: ref<VantorelJobHint>;
  // The dealership whose hint shows; null for none.
  private let place: wref<VantorelPlace>;

  public static func Create() -> ref<VantorelDealerHint> {
    let dealer = new VantorelDealerHint();
    dealer.hint = VantorelJobHint.Create();
    return dealer;
  }

  // allowed: no vehicle menu and no showroom open.
  public func Update(system: ref<VantorelVehicleSystem>, allowed: Bool) {
    let game = system.GetGameInstance();
    let player = GetPlayer(game);
    let place = allowed && IsDefined(player) && !VantorelTeleport.InVehicle(game)
      ? VantorelDealerHint.Near(game, player.GetWorldPosition()) : null;
    if !IsDefined(place) {
      this.Hide();
      return;
    }
    if this.hint.IsOn() && this.place == place {
      return;
    }
    this.place = place;
    this.hint.Show("Автосалон", place.name);
  }

  public func Hide() {
    this.place = null;
    this.hint.Hide();
  }

  public func IsOn() -> Bool {
    return this.hint.IsOn();
  }

  public func Hint() -> ref<VantorelJobHint> {
    return this.hint;
  }

  private static func Near(game: GameInstance, at: Vector4) -> ref<VantorelPlace> {
    let places = VantorelPlacesSystem.Get(game);
    if !IsDefined(places) {
      return null;
    }
    for place in places.GetPlaces() {
      if Equals(place.category, "cardealer") && Vector4.Distance(place.pos, at) <= 6.0 {
        return place;
      }
    }
    return null;
  }
}
