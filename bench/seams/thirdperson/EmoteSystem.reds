module Vantorel.Social

// Poses and emotes as a missing feature answers, for the benchmarks that measure the systems they
// stand on without them.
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
