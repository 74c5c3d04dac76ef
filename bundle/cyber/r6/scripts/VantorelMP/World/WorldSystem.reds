module Vantorel.World

// The session's world rules. The feature itself is still to come: until then this answers what
// a missing feature answers.
public class VantorelWorldSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelWorldSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelWorldSystem") as VantorelWorldSystem;
  }

  // The server says the zone around the player is ready.
  public func SetZoneReady(ready: Bool) {}

  // The server moves the traffic instead of the game.
  public func SetServerTraffic(on: Bool) {}
}
