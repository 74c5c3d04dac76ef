module Vantorel.Jobs

// The faction wardrobe. The feature itself is still to come: until then this answers what a
// missing feature answers.
public class VantorelWardrobeSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelWardrobeSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Jobs.VantorelWardrobeSystem") as VantorelWardrobeSystem;
  }

  // The character system offers each character-channel text here, after the shops.
  public static func Route(game: GameInstance, text: String) -> Bool {
    let system = VantorelWardrobeSystem.Get(game);
    return VantorelMP_IsActive() && IsDefined(system) && system.OnPacket(text);
  }

  // True when the text was this system's.
  public func OnPacket(text: String) -> Bool {
    return false;
  }

  // The F key at a locker or wardrobe: asks the server for the window.
  public func Ask() {}

  public func IsOpen() -> Bool {
    return false;
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
