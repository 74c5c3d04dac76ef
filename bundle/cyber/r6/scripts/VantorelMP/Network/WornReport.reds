module Vantorel.Network.Managers

import Vantorel.Characters.VantorelCharacterSystem

// The report of what the local player wears. The game reports only weapon slots to the player,
// so without this the server would never learn the clothes; the third-person double is dressed
// alike on the way.
public class VantorelWornReport extends ScriptableSystem {
  // Per clothing slot, in the order of VantorelClothingSlots.
  private let sent: array<ItemID>;
  private let player: EntityID;
  private let sinceCheck: Float;
  private let sinceFull: Float;
  private let doubleId: EntityID;
  private let dressed: array<TweakDBID>;

  public static func Get(game: GameInstance) -> ref<VantorelWornReport> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelWornReport") as VantorelWornReport;
  }

  public func OnFrame(dt: Float) {
    this.sinceCheck += dt;
    this.sinceFull += dt;
    if this.sinceCheck < 1.0 {
      return;
    }
    this.sinceCheck = 0.0;
    let game = this.GetGameInstance();
    let characters = VantorelCharacterSystem.Get(game);
    let player = GetPlayer(game);
    if !IsDefined(characters) || !characters.IsPlaying() || !IsDefined(player) {
      return;
    }
    let worn = this.WornBy(player);
    // Outside a session nothing counts as sent.
    let tracker = VantorelTracker();
    if IsDefined(tracker) {
      this.Report(tracker, player, worn);
    }
    this.DressDouble(worn);
  }

  private func Report(tracker: ref<PlayerActionTracker>, player: ref<PlayerPuppet>, worn: array<ItemID>) {
    let slots = VantorelClothingSlots();
    let full = false;
    if !Equals(player.GetEntityID(), this.player) || ArraySize(this.sent) != ArraySize(slots) {
      this.player = player.GetEntityID();
      this.sent = VantorelNoItems(ArraySize(slots));
      this.sinceFull = 0.0;
    } else {
      if this.sinceFull >= 20.0 {
        full = true;
        this.sinceFull = 0.0;
      }
    }
    let none: ItemID;
    let changes = 0;
    let i = 0;
    while i < ArraySize(slots) {
      let old = this.sent[i];
      let now = worn[i];
      let changed = !Equals(old, now);
      if changed && !Equals(old, none) {
        tracker.OnItemUnequipped(slots[i], old, false);
      }
      if (changed || full) && !Equals(now, none) {
        tracker.OnItemEquipped(slots[i], now, false);
      }
      if changed {
        changes += 1;
      }
      this.sent[i] = now;
      i += 1;
    }
    if changes > 0 {
      this.Log(IntToString(changes) + " clothing slots reported");
    }
  }

  // A slot whose item differs is emptied and given the new item.
  private func DressDouble(worn: array<ItemID>) {
    let shown = VantorelShownDouble(this.GetGameInstance());
    if !IsDefined(shown) {
      return;
    }
    let slots = VantorelClothingSlots();
    let transactions = GameInstance.GetTransactionSystem(this.GetGameInstance());
    if !Equals(shown.GetEntityID(), this.doubleId) {
      this.doubleId = shown.GetEntityID();
      ArrayClear(this.dressed);
      for slot in slots {
        transactions.InitializeSlot(shown, slot);
        let nothing: TweakDBID;
        ArrayPush(this.dressed, nothing);
      }
    }
    let i = 0;
    while i < ArraySize(slots) {
      let record = ItemID.GetTDBID(worn[i]);
      if !Equals(record, this.dressed[i]) {
        this.Dress(transactions, shown, slots[i], record);
        this.dressed[i] = record;
      }
      i += 1;
    }
  }

  private func Dress(transactions: ref<TransactionSystem>, shown: ref<ScriptedPuppet>, slot: TweakDBID, record: TweakDBID) {
    if !transactions.IsSlotEmpty(shown, slot) {
      transactions.RemoveItemFromSlot(shown, slot);
    }
    let nothing: TweakDBID;
    if Equals(record, nothing) {
      return;
    }
    let item = ItemID.FromTDBID(record);
    transactions.GiveItem(shown, item, 1);
    transactions.AddItemToSlot(shown, slot, item);
  }

  private func WornBy(player: ref<PlayerPuppet>) -> array<ItemID> {
    let transactions = GameInstance.GetTransactionSystem(this.GetGameInstance());
    let worn: array<ItemID>;
    for slot in VantorelClothingSlots() {
      let object = transactions.GetItemInSlot(player, slot);
      let none: ItemID;
      ArrayPush(worn, IsDefined(object) ? object.GetItemID() : none);
    }
    return worn;
  }

  private func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[worn] " + text);
    }
  }
}

public func VantorelClothingSlots() -> array<TweakDBID> {
  let slots: array<TweakDBID>;
  ArrayPush(slots, t"AttachmentSlots.Head");
  ArrayPush(slots, t"AttachmentSlots.Eyes");
  ArrayPush(slots, t"AttachmentSlots.Chest");
  ArrayPush(slots, t"AttachmentSlots.Torso");
  ArrayPush(slots, t"AttachmentSlots.Legs");
  ArrayPush(slots, t"AttachmentSlots.Feet");
  ArrayPush(slots, t"AttachmentSlots.Outfit");
  return slots;
}

public func VantorelNoItems(count: Int32) -> array<ItemID> {
  let items: array<ItemID>;
  let none: ItemID;
  while ArraySize(items) < count {
    ArrayPush(items, none);
  }
  return items;
}
