module Vantorel.Social

// The script side of voice chat: keys, marks and settings. The feature itself is still to come:
// until then this answers what a missing feature answers.
public class VantorelVoiceSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelVoiceSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Social.VantorelVoiceSystem") as VantorelVoiceSystem;
  }
  // True when the server text was the voice system's.
  public func OnPacket(text: String) -> Bool {
    return false;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
