module Vantorel.Social

// Poses and emotes. The feature itself is still to come: until then this answers what a missing
// feature answers.
public class VantorelEmoteSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelEmoteSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Social.VantorelEmoteSystem") as VantorelEmoteSystem;
  }
  // True when the server text was the emote system's.
  public func OnPacket(text: String) -> Bool {
    return false;
  }
  // Opens the pose menu: the page when it is ready, else the ink menu.
  public func OpenMenu() {}
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
