module Vantorel.Characters

// The character session: the first receiver of the server's character texts, and the
// character screens' page commands. The feature itself is still to come: until then this answers
// what a missing feature answers.
public class VantorelCharacterSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelCharacterSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Characters.VantorelCharacterSystem") as VantorelCharacterSystem;
  }

  public func OnPacket(line: String) {}

  // A character is being played (not the selection or the creation screens).
  public func IsPlaying() -> Bool {
    return false;
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
