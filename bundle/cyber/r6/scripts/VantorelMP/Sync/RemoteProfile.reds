module Vantorel.Network.Managers

// A remote player's profile: gender, appearance, worn items and body, and what of it was put on
// which copy.
public class VantorelRemoteProfile {
  public let netId: String;
  public let gender: String;
  // Kept as sent; the avatar bodies read it.
  public let appearance: String;
  public let slots: array<TweakDBID>;
  public let items: array<TweakDBID>;
  public let appliedTo: EntityID;
  public let appliedSlots: array<TweakDBID>;
  public let dirty: Bool;
  public let body: String;
  public let bodyParts: array<ref<VantorelAvatarPart>>;
  // The avatar bodies' progress with this body: the copy the look is tried on, its tries and the
  // ticks since it was applied, the copy it was applied to, whether it shows, and the respawns.
  public let lookCopy: EntityID;
  public let lookTries: Int32;
  public let lookTicks: Int32;
  public let lookAppliedTo: EntityID;
  public let lookShown: Bool;
  public let lookRespawns: Int32;
  // The copy last handed back for a respawn, and the look body of the last look spawn.
  public let replacedCopy: EntityID;
  public let lookSpawnBody: String;
  public let wornCheck: Int32;
  public let wornFixes: Int32;
  public let wornFixedTo: EntityID;
  public let goneTicks: Int32;

  // A new body starts the avatar progress over.
  public func SetBody(body: String) {
    this.body = body;
    this.bodyParts = VantorelAvatarBody.Parse(body);
    let none: EntityID;
    this.StartLook(none);
    this.lookAppliedTo = none;
    this.lookRespawns = 0;
  }

  // Another copy starts the look over.
  public func StartLook(copy: EntityID) {
    this.lookCopy = copy;
    this.lookTries = 0;
    this.lookTicks = 0;
    this.lookShown = false;
  }

  // The worn list: "slot:item" entries in hexadecimal, separated by ";"; others are skipped.
  public func SetWorn(net: ref<NetworkGameSystem>, list: String) {
    ArrayClear(this.slots);
    ArrayClear(this.items);
    let none: TweakDBID;
    for entry in StrSplit(list, ";") {
      let parts = StrSplit(entry, ":");
      if ArraySize(parts) == 2 {
        let slot = net.ParseHexTweakDBID(parts[0]);
        let item = net.ParseHexTweakDBID(parts[1]);
        if !Equals(slot, none) && !Equals(item, none) {
          ArrayPush(this.slots, slot);
          ArrayPush(this.items, item);
        }
      }
    }
    this.dirty = true;
  }

  // Puts the worn items on the copy; false when the mode does not dress it yet.
  public func Dress(net: ref<NetworkGameSystem>, copy: ref<ScriptedPuppet>, mode: String) -> Bool {
    if Equals(mode, "plain") {
      return false;
    }
    let id = copy.GetEntityID();
    if Equals(mode, "look") && !Equals(this.lookAppliedTo, id) {
      return false;
    }
    let transactions = GameInstance.GetTransactionSystem(net.GetGameInstance());
    if !Equals(this.appliedTo, id) {
      for slot in VantorelWearableSlots() {
        transactions.InitializeSlot(copy, slot);
      }
    }
    for slot in this.appliedSlots {
      if !ArrayContains(this.slots, slot) {
        transactions.RemoveItemFromSlot(copy, slot);
      }
    }
    ArrayClear(this.appliedSlots);
    let weapon = t"AttachmentSlots.WeaponRight";
    let i = 0;
    while i < ArraySize(this.slots) {
      let slot = this.slots[i];
      if !Equals(slot, weapon) {
        VantorelPutInSlot(transactions, copy, slot, this.items[i]);
        ArrayPush(this.appliedSlots, slot);
      }
      i += 1;
    }
    return true;
  }

  // A copy in look mode may lose what it wears while its look is rebuilt: dressed again, at most 5 times.
  public func CheckWorn(net: ref<NetworkGameSystem>, copy: ref<ScriptedPuppet>) {
    let id = copy.GetEntityID();
    if !this.lookShown || this.dirty {
      return;
    }
    if !Equals(this.wornFixedTo, id) {
      this.wornFixedTo = id;
      this.wornFixes = 0;
    }
    this.wornCheck += 1;
    if this.wornFixes >= 5 || !this.LostWorn(net, copy) {
      return;
    }
    this.wornFixes += 1;
    this.dirty = true;
    net.Log("sync: copy " + this.netId + " lost a worn item, dressing it again (" + IntToString(this.wornFixes) + ")");
  }

  private func LostWorn(net: ref<NetworkGameSystem>, copy: ref<ScriptedPuppet>) -> Bool {
    let transactions = GameInstance.GetTransactionSystem(net.GetGameInstance());
    let weapon = t"AttachmentSlots.WeaponRight";
    for slot in this.slots {
      if !Equals(slot, weapon) && transactions.IsSlotEmpty(copy, slot) {
        return true;
      }
    }
    return false;
  }
}

// The slot empty or holding another item: emptied, one item of the record given and put in.
public func VantorelPutInSlot(transactions: ref<TransactionSystem>, copy: ref<ScriptedPuppet>, slot: TweakDBID, record: TweakDBID) {
  let worn = transactions.GetItemInSlot(copy, slot);
  let empty = transactions.IsSlotEmpty(copy, slot);
  if !empty && (!IsDefined(worn) || Equals(ItemID.GetTDBID(worn.GetItemID()), record)) {
    return;
  }
  if !empty {
    transactions.RemoveItemFromSlot(copy, slot);
  }
  let item = ItemID.FromTDBID(record);
  transactions.GiveItem(copy, item, 1);
  transactions.AddItemToSlot(copy, slot, item);
}

// The game's wearable slots that a spawned NPC must have ready before it wears anything.
public func VantorelWearableSlots() -> array<TweakDBID> {
  let slots: array<TweakDBID>;
  ArrayPush(slots, t"AttachmentSlots.Head");
  ArrayPush(slots, t"AttachmentSlots.Eyes");
  ArrayPush(slots, t"AttachmentSlots.Chest");
  ArrayPush(slots, t"AttachmentSlots.Torso");
  ArrayPush(slots, t"AttachmentSlots.Legs");
  ArrayPush(slots, t"AttachmentSlots.Feet");
  ArrayPush(slots, t"AttachmentSlots.Outfit");
  ArrayPush(slots, t"AttachmentSlots.UnderwearTop");
  ArrayPush(slots, t"AttachmentSlots.UnderwearBottom");
  ArrayPush(slots, t"AttachmentSlots.WeaponRight");
  ArrayPush(slots, t"AttachmentSlots.WeaponLeft");
  return slots;
}
