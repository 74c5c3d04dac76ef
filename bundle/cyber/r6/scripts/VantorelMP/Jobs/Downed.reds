module Vantorel.Jobs

// The downed state and its death screen, kept by the jobs system. The feature itself is still to
// come: until then the player is never down and nothing is taken.
public class VantorelDowned {
  private let game: GameInstance;

  public static func Create(game: GameInstance) -> ref<VantorelDowned> {
    let downed = new VantorelDowned();
    downed.game = game;
    return downed;
  }

  // True when the text ("DOWNED|…", "DOWNED_END") was the downed state's.
  public func Route(text: String) -> Bool {
    return false;
  }

  // The vital tick, from the first faction state on, for the session.
  public func StartVital() {}

  public func IsDowned() -> Bool {
    return false;
  }

  // A released key; true when the downed state took it (nothing else acts while down).
  public func OnKey(key: EInputKey) -> Bool {
    return false;
  }

  public func OnServerAlive() {}

  // The page answered a death-screen update.
  public func OnDeathShown() {}

  // The game's death decision goes to its resurrect state while this holds.
  public func WantsResurrect() -> Bool {
    return false;
  }

  public func OnResurrected() {}

  // The game asked for its death menu.
  public func OnLocalDeath() {}
}
