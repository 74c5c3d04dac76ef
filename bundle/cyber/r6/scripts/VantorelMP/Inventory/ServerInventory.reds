module Vantorel.Inventory

// The inventory the server owns, and its screens. The feature itself is still to come: until then
// this answers what a missing feature answers.
public class VantorelServerInventory extends ScriptableSystem {
  // The issued stacks.
  public let items: array<ref<VantorelServerItem>>;
  // What the screens show: the player's stacks, the weights and the quick slots' stack uids (five,
  // 0 for an empty slot).
  public let uiItems: array<ref<VantorelUiItem>>;
  public let pocketsKg: Float;
  public let pocketsMax: Float;
  public let backpackKg: Float;
  // 0 without a backpack.
  public let backpackMax: Float;
  public let totalKg: Float;
  public let carryKg: Float;
  public let quick: array<Int32>;
  // The open second container: "none", "ground", or a kind beginning "trunk", "stash" or "player".
  public let contKind: String;
  public let contTitle: String;
  public let contKg: Float;
  public let contMax: Float;
  public let contReadOnly: Bool;
  public let contItems: array<ref<VantorelUiItem>>;
  public let screens: ref<VantorelInventoryScreens>;

  private func OnAttach() {
    this.screens = VantorelInventoryScreens.Create(this);
  }

  public static func Get(game: GameInstance) -> ref<VantorelServerInventory> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Inventory.VantorelServerInventory") as VantorelServerInventory;
  }

  public func OnPacket(line: String) {}

  // Opens the own inventory screen.
  public func OpenMenu() {
    this.screens.Open("ground");
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    this.screens.OnWeb(event, payload);
  }
}
