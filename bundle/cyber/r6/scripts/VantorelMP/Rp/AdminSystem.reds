module Vantorel.Rp

// The administration system. The feature itself is still to come: until then this answers what a
// missing feature answers: no role, no menu, no text taken.
public class VantorelAdminSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelAdminSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Rp.VantorelAdminSystem") as VantorelAdminSystem;
  }
  // The staff role the server reported; empty for a player.
  public func GetRole() -> String {
    return "";
  }
  public func IsStaff() -> Bool {
    return false;
  }
  // Admin or owner.
  public func IsAdmin() -> Bool {
    return false;
  }
  // Noclip flight is on.
  public func IsNoclip() -> Bool {
    return false;
  }
  // The ink menu or the page panel is open.
  public func IsMenuOpen() -> Bool {
    return false;
  }
  // True when an open panel took the server message.
  public func ShowInMenu(text: String) -> Bool {
    return false;
  }
  // True when the server text was the admin system's.
  public func OnPacket(text: String) -> Bool {
    return false;
  }
  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {}
}
