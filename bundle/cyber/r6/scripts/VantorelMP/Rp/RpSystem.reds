module Vantorel.Rp

// The role-play core; it forwards the HUD page's commands. The feature itself is still to come:
// until then this answers what a missing feature answers.
public class VantorelRpSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelRpSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Rp.VantorelRpSystem") as VantorelRpSystem;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
