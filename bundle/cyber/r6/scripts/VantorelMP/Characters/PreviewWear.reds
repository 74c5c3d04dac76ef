module Vantorel.Characters

import Vantorel.Network.Managers.*

// The preview figure's clothes: the shown character's stored ones when the server keeps a worn
// list for it, else what the player wears now.

public abstract class VantorelPreviewWear {
  // The game's wearable slots that a spawned figure must have ready before it wears anything.
  public static func Slots() -> array<TweakDBID> {
    let slots = VantorelAvatarRuntime.ClothingSlots();
    ArrayPush(slots, t"AttachmentSlots.UnderwearTop");
    ArrayPush(slots, t"AttachmentSlots.UnderwearBottom");
    return slots;
  }

  // The attachment slot that wears an item of the equipment area; none for any other area.
  public static func SlotOf(area: String) -> TweakDBID {
    switch area {
      case "Head":
        return t"AttachmentSlots.Head";
      case "Face":
        return t"AttachmentSlots.Eyes";
      case "OuterChest":
        return t"AttachmentSlots.Torso";
      case "InnerChest":
        return t"AttachmentSlots.Chest";
      case "Legs":
        return t"AttachmentSlots.Legs";
      case "Feet":
        return t"AttachmentSlots.Feet";
      case "Outfit":
        return t"AttachmentSlots.Outfit";
      case "UnderwearTop":
        return t"AttachmentSlots.UnderwearTop";
      case "UnderwearBottom":
        return t"AttachmentSlots.UnderwearBottom";
    }
    let none: TweakDBID;
    return none;
  }

  // Each "Area=ItemId" pair of the worn list put on in its area's slot; pairs of another form,
  // of an unknown area or without an item are left out.
  public static func WearStored(transactions: ref<TransactionSystem>, figure: ref<ScriptedPuppet>, worn: String) {
    let none: TweakDBID;
    for pair in StrSplit(worn, ",") {
      let fields = StrSplit(pair, "=");
      if ArraySize(fields) == 2 && !Equals(fields[1], "") {
        let slot = VantorelPreviewWear.SlotOf(fields[0]);
        if !Equals(slot, none) {
          VantorelPutInSlot(transactions, figure, slot, TDBID.Create(fields[1]));
        }
      }
    }
  }
}

// Once the figure counts as dressed: its slots made ready, then its clothes.
@addMethod(VantorelCharacterSystem)
private func WearClothes(entity: ref<ScriptedPuppet>) {
  let game = this.GetGameInstance();
  let transactions = GameInstance.GetTransactionSystem(game);
  for slot in VantorelPreviewWear.Slots() {
    transactions.InitializeSlot(entity, slot);
  }
  if IsDefined(this.shown) && this.shown.hasWorn {
    VantorelPreviewWear.WearStored(transactions, entity, this.shown.worn);
    return;
  }
  VantorelAvatarRuntime.DressLike(game, GetPlayer(game), entity);
}
