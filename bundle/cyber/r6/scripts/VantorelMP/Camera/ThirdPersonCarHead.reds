module Vantorel.Camera

// The head of a seated player whose body shows from outside: the first-person head has no face,
// so the slot `AttachmentSlots.TppHead` gets the third-person head of the player's gender, and
// the head it replaced goes back when the view does. The checks come four times a second.
public class VantorelCarHead {
  // The third-person head was asked for and not yet put back.
  private let given: Bool;
  private let replaced: TweakDBID;
  private let tries: Int32;
  private let sinceTry: Int32;
  private let backTries: Int32;
  private let logged: Bool;

  public func Check(system: ref<VantorelThirdPersonSystem>, player: ref<PlayerPuppet>, outside: Bool) {
    if outside {
      this.Wear(system, player);
      return;
    }
    if this.given {
      this.PutBack(system, player);
    }
  }

  // A try on the first check, then every second check (0.5 s) for 8, then every 8th (2 s).
  private func Wear(system: ref<VantorelThirdPersonSystem>, player: ref<PlayerPuppet>) {
    let transactions = GameInstance.GetTransactionSystem(GetGameInstance());
    let slot = t"AttachmentSlots.TppHead";
    let wanted = VantorelCarHead.TppHead(GetGameInstance());
    let worn = transactions.GetItemInSlot(player, slot);
    this.backTries = 0;
    if !this.given {
      this.given = true;
      this.tries = 0;
      this.replaced = IsDefined(worn) ? ItemID.GetTDBID(worn.GetItemID()) : t"Items.PlayerFppHead";
    }
    if IsDefined(worn) && Equals(ItemID.GetTDBID(worn.GetItemID()), wanted) {
      VantorelCarHead.ShowTpp(transactions, player, worn.GetItemID());
      // A restore in the meantime may have switched the body back to first person.
      system.SetRepresentation(player, true);
      this.tries = 0;
      this.sinceTry = 0;
      return;
    }
    this.sinceTry += 1;
    let due = this.tries == 0 || this.sinceTry >= (this.tries < 8 ? 2 : 8);
    if !due {
      return;
    }
    if this.tries == 8 && !this.logged {
      this.logged = true;
      system.Log("car head still missing after 8 tries");
    }
    this.tries += 1;
    this.sinceTry = 0;
    VantorelCarHead.PutOn(transactions, player, wanted);
    system.SetRepresentation(player, true);
  }

  // One try per check, at most 12.
  private func PutBack(system: ref<VantorelThirdPersonSystem>, player: ref<PlayerPuppet>) {
    let transactions = GameInstance.GetTransactionSystem(GetGameInstance());
    let worn = transactions.GetItemInSlot(player, t"AttachmentSlots.TppHead");
    if IsDefined(worn) && Equals(ItemID.GetTDBID(worn.GetItemID()), this.replaced) {
      this.Done(system, player);
      return;
    }
    if this.backTries >= 12 {
      system.Log("car head not put back after 12 tries");
      this.Done(system, player);
      return;
    }
    this.backTries += 1;
    VantorelCarHead.PutOn(transactions, player, this.replaced);
  }

  private func Done(system: ref<VantorelThirdPersonSystem>, player: ref<PlayerPuppet>) {
    this.given = false;
    this.tries = 0;
    this.sinceTry = 0;
    system.SetRepresentation(player, system.WantsRepresentation());
  }

  // A wrong item leaves the slot first.
  public static func PutOn(transactions: ref<TransactionSystem>, player: ref<PlayerPuppet>, record: TweakDBID) {
    let slot = t"AttachmentSlots.TppHead";
    if !transactions.IsSlotEmpty(player, slot) {
      transactions.RemoveItemFromSlot(player, slot);
    }
    let item = ItemID.FromTDBID(record);
    if transactions.GetItemQuantity(player, item) <= 0 {
      transactions.GiveItem(player, item, 1);
    }
    transactions.AddItemToSlot(player, slot, item);
  }

  // An appearance made for the first-person view has no face from outside.
  public static func ShowTpp(transactions: ref<TransactionSystem>, player: ref<PlayerPuppet>, item: ItemID) {
    let appearance = NameToString(transactions.GetItemAppearance(player, item));
    if StrContains(appearance, "FPP") {
      transactions.ChangeItemAppearanceByName(player, item, StringToName(StrReplace(appearance, "FPP", "TPP")));
    }
  }

  public static func TppHead(game: GameInstance) -> TweakDBID {
    let customization = GameInstance.GetCharacterCustomizationSystem(game);
    let male = !IsDefined(customization) || customization.IsMale();
    return male ? t"Items.PlayerMaTppHead" : t"Items.PlayerWaTppHead";
  }
}
