module Vantorel.Inventory

// The inventory in the game's own look, for when the web one is off. Still to come: until then it
// closes as soon as it is shown.
public class VantorelInventoryMenu extends InGamePopup {
  private let system: wref<VantorelServerInventory>;
  private let tab: String;

  public static func Create(system: ref<VantorelServerInventory>, tab: String) -> ref<VantorelInventoryMenu> {
    let menu = new VantorelInventoryMenu();
    menu.system = system;
    menu.tab = tab;
    return menu;
  }

  // The server's STATE or CONT changed what the menu shows.
  public func Refresh() {}

  // A message for the player in the menu's status line.
  public func ShowStatus(text: String) {}

  public func Dismiss() {
    if this.IsAttached() {
      this.Close();
    }
  }

  protected cb func OnAttach() {
    this.Close();
  }
}
