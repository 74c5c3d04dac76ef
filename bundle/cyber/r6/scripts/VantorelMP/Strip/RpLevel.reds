module Vantorel.Strip

// The server's RP level on the health bar. The feature itself is still to come: until then this
// answers what a missing feature answers.
public class VantorelRpLevel extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelRpLevel> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Strip.VantorelRpLevel") as VantorelRpLevel;
  }
  // True for every "LEVEL|" text.
  public func OnPacket(text: String) -> Bool {
    return false;
  }
}
