module Vantorel.Turf

// Gang territories. The feature itself is still to come: until then this answers what a missing
// feature answers.
public class VantorelTurfSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelTurfSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Turf.VantorelTurfSystem") as VantorelTurfSystem;
  }

  // The character system offers each character-channel text here first.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelTurfSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    return false;
  }
}
