module Vantorel.Housing

// Housing. The feature itself is still to come: until then this answers what a missing feature
// answers.
public class VantorelHousing extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelHousing> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Housing.VantorelHousing") as VantorelHousing;
  }
  // True when the server text was the housing system's.
  public func OnPacket(text: String) -> Bool {
    return false;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
