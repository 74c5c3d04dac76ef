module Vantorel.Jobs

import Vantorel.Phone.VantorelGlassesSystem
import Vantorel.Vehicles.VantorelCarLock

// The systems of other features that the factions call on.
public abstract class VantorelJobsLinks {
  public static func Glasses(game: GameInstance) -> ref<VantorelGlassesSystem> {
    return VantorelGlassesSystem.Get(game);
  }

  // True when the own car's lock menu opened (or its lock toggled).
  public static func TryCarLock(game: GameInstance) -> Bool {
    let lock = VantorelCarLock.Get(game);
    return IsDefined(lock) && lock.TryMenu();
  }

  public static func WardrobeOpen(game: GameInstance) -> Bool {
    let wardrobe = VantorelWardrobeSystem.Get(game);
    return IsDefined(wardrobe) && wardrobe.IsOpen();
  }

  public static func AskWardrobe(game: GameInstance) {
    let wardrobe = VantorelWardrobeSystem.Get(game);
    if IsDefined(wardrobe) {
      wardrobe.Ask();
    }
  }
}
