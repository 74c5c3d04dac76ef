module Vantorel.Characters

import Vantorel.Turf.VantorelTurfSystem
import Vantorel.Jobs.VantorelCivilSystem
import Vantorel.Vehicles.VantorelVehicleSystem
import Vantorel.World.VantorelPlacesSystem
import Vantorel.Shops.VantorelShopSystem
import Vantorel.Jobs.VantorelWardrobeSystem
import Vantorel.Jobs.VantorelJobsSystem
import Vantorel.Rp.VantorelRpSystem

// The feature systems that own character-channel texts, asked in a fixed order; the first that
// takes a text ends its way.
public abstract class VantorelCharacterRoutes {
  public static func ToFeatures(game: GameInstance, text: String) -> Bool {
    return VantorelTurfSystem.Route(game, text)
      || VantorelCivilSystem.Route(game, text)
      || VantorelVehicleSystem.Route(game, text)
      || VantorelPlacesSystem.Route(game, text)
      || VantorelShopSystem.Route(game, text)
      || VantorelWardrobeSystem.Route(game, text)
      || VantorelJobsSystem.Route(game, text)
      || VantorelRpSystem.Route(game, text);
  }
}
