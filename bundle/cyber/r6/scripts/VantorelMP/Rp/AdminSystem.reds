module Vantorel.Rp

// The administration system. The feature itself is still to come: until then this answers what a
// missing feature answers.
public class VantorelAdminSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelAdminSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Rp.VantorelAdminSystem") as VantorelAdminSystem;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
