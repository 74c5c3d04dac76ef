module Vantorel.Jobs

// The ink player menu (G at another player) for when the page is not ready. The feature itself
// is still to come: until then it never opens.
public class VantorelPlayerMenu {
  // Opens the menu on the target for an asker of that faction kind and duty; null when it cannot.
  public static func Open(game: GameInstance, target: ref<VantorelNearPlayer>, kind: String, duty: Bool) -> ref<VantorelPlayerMenu> {
    return null;
  }

  public func IsOpen() -> Bool {
    return false;
  }

  // The server's "FRISK|…" answer for the target.
  public func OnFrisk(text: String) {}

  public func Close() {}
}
