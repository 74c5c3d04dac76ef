module Vantorel.Inventory

import Vantorel.Characters.VantorelCharacterSystem
import Vantorel.Rp.VantorelRpSystem
import Vantorel.Rp.VantorelRpScreen

// The inventory the server owns: it sends the issued stacks, and equipping, dropping and using go
// to it first. The game's own inventory is made to hold exactly what was issued.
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

  // The issued list is in the game.
  private let ready: Bool;
  // Each FULL counts up; a waiting apply of an older list gives way to the newer.
  private let fullSerial: Int32;
  private let fullRecords: array<String>;
  private let tickStarted: Bool;
  // Requests this system makes itself pass the interception once.
  private let allowIds: array<ItemID>;
  private let allowKeys: array<String>;
  // A use the server approved is running through the game's own action.
  private let useRunning: Bool;
  // The dropped bags shown: the server's ids and their props.
  private let dropIds: array<Int32>;
  private let dropEntities: array<EntityID>;
  // Arm checks that found the arms missing in a row, and whether a follow-up check waits.
  private let armsMissing: Int32;
  private let armsFollowUp: Bool;

  private func OnAttach() {
    this.screens = VantorelInventoryScreens.Create(this);
    this.contKind = "none";
    this.ClearQuick();
    if VantorelMP_IsActive() {
      GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnKey");
    }
  }

  public static func Get(game: GameInstance) -> ref<VantorelServerInventory> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Inventory.VantorelServerInventory") as VantorelServerInventory;
  }

  // The server's "INV|" texts. The head of a line is what comes before its first "~", its records
  // what follows; free texts at the end of a line (messages, reasons, page data) keep their "|".
  public func OnPacket(line: String) {
    let records = VantorelInventoryText.Records(line);
    if ArraySize(records) == 0 {
      return;
    }
    let head = VantorelInventoryText.Fields(records[0]);
    ArrayErase(records, 0);
    let kind = VantorelInventoryText.At(head, 1);
    switch kind {
      case "FULL": this.OnFull(records); return;
      case "STATE": this.OnState(head, records); return;
      case "CONT": this.OnCont(head, records); return;
      case "DROPS": this.ShowDrops(records); return;
    }
    this.OnReply(kind, line);
  }

  public func IsReady() -> Bool {
    return this.ready;
  }

  // Opens the own inventory screen.
  public func OpenMenu() {
    this.screens.Open("ground");
  }

  public func OpenMenuTab(tab: String) {
    this.screens.Open(tab);
  }

  public func IsMenuOpen() -> Bool {
    return this.screens.IsOpen();
  }

  // A page command of this system's group: the whole event name and the payload.
  public func OnWeb(event: String, payload: String) {
    this.screens.OnWeb(event, payload);
  }

  // The player moved into another interior: the bags around him belong to the old one.
  public func OnDimension() {
    this.ClearDrops();
  }

  public func FindItem(uid: Int32) -> ref<VantorelServerItem> {
    for item in this.items {
      if item.uid == uid {
        return item;
      }
    }
    return null;
  }

  public func FindUi(uid: Int32) -> ref<VantorelUiItem> {
    for item in this.uiItems {
      if item.uid == uid {
        return item;
      }
    }
    return null;
  }

  // The issued stack that holds the game item; null for none.
  public func FindById(id: ItemID) -> ref<VantorelServerItem> {
    for item in this.items {
      if Equals(item.id, id) {
        return item;
      }
    }
    return null;
  }

  // The issued stack that holds the equipment key; null for none.
  public func FindBySlot(key: String) -> ref<VantorelServerItem> {
    if StrLen(key) == 0 {
      return null;
    }
    for item in this.items {
      if Equals(item.slot, key) {
        return item;
      }
    }
    return null;
  }

  public func SendRaw(text: String) -> Bool {
    let net = GameInstance.GetNetworkGameSystem();
    return IsDefined(net) && net.SendCharacterPacket(text);
  }

  public func GetCash() -> Int64 {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    return IsDefined(rp) ? rp.GetCash() : Cast<Int64>(0);
  }

  public func CharacterLine() -> String {
    let line = "VANTOREL RP  ·  NIGHT CITY";
    let characters = VantorelCharacterSystem.Get(this.GetGameInstance());
    let selected = IsDefined(characters) ? characters.GetSelected() : null;
    if !IsDefined(selected) {
      return line;
    }
    return line + "  ·  " + StrUpper(selected.FullName()) + "  ·  ID " + selected.PublicIdText();
  }

  // A role-play notification; the game's own message when the core is missing.
  public func Notify(text: String, seconds: Float) {
    let rp = VantorelRpSystem.Get(this.GetGameInstance());
    if IsDefined(rp) {
      rp.Notify(text, seconds);
      return;
    }
    VantorelRpScreen.Message(this.GetGameInstance(), text, seconds);
  }

  public func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[inv] " + text);
    }
  }

  public func Player() -> ref<PlayerPuppet> {
    return GetPlayer(this.GetGameInstance()) as PlayerPuppet;
  }

  private func ClearQuick() {
    ArrayClear(this.quick);
    let i = 0;
    while i < 5 {
      ArrayPush(this.quick, 0);
      i += 1;
    }
  }
}
