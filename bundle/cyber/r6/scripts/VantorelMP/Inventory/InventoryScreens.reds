module Vantorel.Inventory

// Which inventory screen opens and what the web one is sent and sends. Still to come: until then it
// shows nothing and takes nothing.
public class VantorelInventoryScreens {
  public let system: wref<VantorelServerInventory>;

  public static func Create(system: ref<VantorelServerInventory>) -> ref<VantorelInventoryScreens> {
    let screens = new VantorelInventoryScreens();
    screens.system = system;
    return screens;
  }

  // The server sent the player's stacks (STATE) or the open container (CONT).
  public func OnState() {}
  public func OnCont() {}

  // A message or a refusal for the player; true when an open screen showed it.
  public func ShowMessage(text: String) -> Bool {
    return false;
  }

  public func IsOpen() -> Bool {
    return false;
  }

  public func Open(tab: String) {}
  public func Close() {}
  public func SetWebEnabled(on: Bool) {}
  public func OnWeb(event: String, payload: String) {}
}
