module Vantorel.Network.Managers

// What a copy's right hand is asked to hold and how far it got; stage 0 settled, 1 emptying
// the hand, 2 giving the item, 3 waiting for the item's visual.
public class VantorelCopyWeapon {
  public let id: EntityID;
  public let puppet: wref<ScriptedPuppet>;
  public let wanted: TweakDBID;
  public let held: TweakDBID;
  public let stage: Int32;
  public let wait: Int32;
}

// The weapons in remote copies' hands, set up one step per frame per copy: the game drops an
// item that enters a slot while another change of the same slot is still under way.
public class VantorelCopyWeapons extends ScriptableSystem {
  private let copies: array<ref<VantorelCopyWeapon>>;

  public static func Get(game: GameInstance) -> ref<VantorelCopyWeapons> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelCopyWeapons") as VantorelCopyWeapons;
  }

  // The weapon the copy should hold; an empty record for empty hands.
  public func Want(puppet: ref<ScriptedPuppet>, item: TweakDBID) {
    if !IsDefined(puppet) {
      return;
    }
    let copy = this.RecordOf(puppet);
    copy.puppet = puppet;
    let busy = copy.stage != 0;
    if Equals(copy.wanted, item) && (busy || Equals(copy.held, item)) {
      return;
    }
    copy.wanted = item;
    copy.stage = 1;
    copy.wait = 0;
  }

  // The weapon the copy holds; an empty record when none or while its hand changes.
  public func Held(puppet: ref<ScriptedPuppet>) -> TweakDBID {
    let empty: TweakDBID;
    let copy = IsDefined(puppet) ? this.Find(puppet.GetEntityID()) : null;
    if !IsDefined(copy) || copy.stage != 0 {
      return empty;
    }
    return copy.held;
  }

  // Whether the copy's hand holds what it should, no change under way.
  public func Settled(puppet: ref<ScriptedPuppet>) -> Bool {
    let copy = IsDefined(puppet) ? this.Find(puppet.GetEntityID()) : null;
    return !IsDefined(copy) || copy.stage == 0 && Equals(copy.held, copy.wanted);
  }

  public func Forget(id: EntityID) {
    let i = ArraySize(this.copies) - 1;
    while i >= 0 {
      if Equals(this.copies[i].id, id) {
        ArrayErase(this.copies, i);
      }
      i -= 1;
    }
  }

  // From the end, so that records of copies that are gone can be removed on the way.
  public func OnFrame() {
    let i = ArraySize(this.copies) - 1;
    while i >= 0 {
      let copy = this.copies[i];
      let puppet = copy.puppet;
      if !IsDefined(puppet) {
        ArrayErase(this.copies, i);
      } else {
        if copy.stage != 0 && puppet.IsAttached() && !puppet.IsDead() {
          this.Step(puppet, copy);
        }
      }
      i -= 1;
    }
  }

  private func Step(puppet: ref<ScriptedPuppet>, copy: ref<VantorelCopyWeapon>) {
    copy.wait += 1;
    if copy.stage == 1 {
      this.EmptyHand(puppet, copy);
      return;
    }
    if copy.stage == 2 {
      this.GiveItem(puppet, copy);
      return;
    }
    this.AwaitVisual(puppet, copy);
  }

  private func EmptyHand(puppet: ref<ScriptedPuppet>, copy: ref<VantorelCopyWeapon>) {
    let empty: TweakDBID;
    if !Equals(copy.held, empty) {
      let acts = VantorelRemoteActs.Get(this.GetGameInstance());
      if IsDefined(acts) {
        acts.Reset(puppet);
      }
      VantorelHandPose(puppet, copy.held, false);
      this.Log("hand of " + this.IdText(copy) + " lets go of " + TDBID.ToStringDEBUG(copy.held));
      copy.held = empty;
    }
    let transactions = GameInstance.GetTransactionSystem(this.GetGameInstance());
    let hand = t"AttachmentSlots.WeaponRight";
    if transactions.IsSlotEmpty(puppet, hand) {
      copy.stage = Equals(copy.wanted, empty) ? 0 : 2;
      return;
    }
    if !Equals(copy.wanted, empty) && Equals(this.InHand(puppet), copy.wanted) {
      copy.stage = 3;
      return;
    }
    if copy.wait >= 300 {
      this.Log("slot of " + this.IdText(copy) + " does not get empty, giving up");
      copy.wanted = empty;
      copy.stage = 0;
      return;
    }
    if (copy.wait - 1) % 20 == 0 {
      transactions.RemoveItemFromSlot(puppet, hand);
    }
  }

  private func GiveItem(puppet: ref<ScriptedPuppet>, copy: ref<VantorelCopyWeapon>) {
    if Equals(TweakDBInterface.GetItemTypeName(copy.wanted), n"Wea_Fists") {
      // Fists have no object in the hand.
      VantorelHandPose(puppet, copy.wanted, true);
      this.Log("hand of " + this.IdText(copy) + " makes fists");
      this.Settle(copy);
      return;
    }
    let transactions = GameInstance.GetTransactionSystem(this.GetGameInstance());
    let item = ItemID.FromTDBID(copy.wanted);
    if transactions.GetItemQuantity(puppet, item) <= 0 {
      transactions.GiveItem(puppet, item, 1);
    }
    transactions.AddItemToSlot(puppet, t"AttachmentSlots.WeaponRight", item);
    copy.stage = 3;
  }

  private func AwaitVisual(puppet: ref<ScriptedPuppet>, copy: ref<VantorelCopyWeapon>) {
    if Equals(this.InHand(puppet), copy.wanted) {
      VantorelHandPose(puppet, copy.wanted, true);
      this.Log("hand of " + this.IdText(copy) + " holds " + TDBID.ToStringDEBUG(copy.wanted) + " after " + IntToString(copy.wait) + " frames");
      this.Settle(copy);
      return;
    }
    let transactions = GameInstance.GetTransactionSystem(this.GetGameInstance());
    if copy.wait % 60 == 0 && transactions.IsSlotEmpty(puppet, t"AttachmentSlots.WeaponRight") {
      copy.stage = 2;
      return;
    }
    if copy.wait >= 900 {
      let empty: TweakDBID;
      this.Log("item of " + this.IdText(copy) + " got no visual, giving up");
      copy.wanted = empty;
      copy.stage = 1;
      copy.wait = 0;
    }
  }

  private func Settle(copy: ref<VantorelCopyWeapon>) {
    copy.held = copy.wanted;
    copy.stage = 0;
  }

  // The record of the item whose visual is in the hand; empty for none.
  private func InHand(puppet: ref<ScriptedPuppet>) -> TweakDBID {
    let empty: TweakDBID;
    let object = GameInstance.GetTransactionSystem(this.GetGameInstance()).GetItemInSlot(puppet, t"AttachmentSlots.WeaponRight");
    return IsDefined(object) ? ItemID.GetTDBID(object.GetItemID()) : empty;
  }

  private func RecordOf(puppet: ref<ScriptedPuppet>) -> ref<VantorelCopyWeapon> {
    let id = puppet.GetEntityID();
    let copy = this.Find(id);
    if !IsDefined(copy) {
      copy = new VantorelCopyWeapon();
      copy.id = id;
      ArrayPush(this.copies, copy);
    }
    return copy;
  }

  private func Find(id: EntityID) -> ref<VantorelCopyWeapon> {
    for copy in this.copies {
      if Equals(copy.id, id) {
        return copy;
      }
    }
    return null;
  }

  private func IdText(copy: ref<VantorelCopyWeapon>) -> String {
    return EntityID.ToDebugString(copy.id);
  }

  private func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[copyweapon] " + text);
    }
  }
}
