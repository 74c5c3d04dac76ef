module Vantorel.World

// The web page's own map. The feature itself is still to come: until then this answers what a
// missing feature answers.
public class VantorelOwnMap extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelOwnMap> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelOwnMap") as VantorelOwnMap;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
