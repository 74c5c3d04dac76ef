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

  // The character being played; null while none is.
  public func GetSelected() -> ref<VantorelCharacter> {
    return null;
  }

  // Whether the player's look can be read: 0 not yet, 1 the live look, 2 the stored one.
  public func LookState() -> Int32 {
    return 0;
  }

  // The character stage or its preview figure is on.
  public func IsOnStage() -> Bool {
    return false;
  }

  public func IsInMirror() -> Bool {
    return false;
  }

  public func IsLookMirror() -> Bool {
    return false;
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}

// A character of the player's account.
public class VantorelCharacter {
  // The look stored with the character; "" when none was stored.
  public let body: String;
}
