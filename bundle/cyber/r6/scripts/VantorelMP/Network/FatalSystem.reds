module Vantorel.Network.Managers

// The full-screen notice after a fatal disconnect. The feature itself is still to come: until then
// this answers what a missing feature answers.
// Without the screen the plug-in shows its own message box and ends the game.
public class VantorelFatalSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelFatalSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelFatalSystem") as VantorelFatalSystem;
  }

  // True once the screen for the reason is open.
  public func Ensure(reason: String) -> Bool {
    return false;
  }
}
