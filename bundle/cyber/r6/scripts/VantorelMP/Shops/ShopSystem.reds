module Vantorel.Shops

// Shops. The feature itself is still to come: until then this answers what a missing feature
// answers.
public class VantorelShopSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelShopSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Shops.VantorelShopSystem") as VantorelShopSystem;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
