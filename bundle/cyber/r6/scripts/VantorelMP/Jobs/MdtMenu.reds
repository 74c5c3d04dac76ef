module Vantorel.Jobs

// The ink faction terminal for when the page is not ready. The feature itself is still to come:
// until then it never opens.
public class VantorelMdtMenu {
  // Opens the terminal in a mode ("police", "medic", "org") on a tab ("" = the mode's first);
  // null when it cannot.
  public static func Open(game: GameInstance, mode: String, tab: String, faction: String) -> ref<VantorelMdtMenu> {
    return null;
  }

  public func IsOpen() -> Bool {
    return false;
  }

  // A terminal text from the server ("MDT|…", "FAC|…", "STASH|…").
  public func OnData(text: String) {}

  public func Close() {}
}
