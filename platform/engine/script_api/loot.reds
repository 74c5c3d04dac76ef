// The game's loot in the world (item_drops.h): drops and containers with their items, the
// transaction system that lists and removes them, and what the HUD, the scanner and the
// highlight ask of a loot object.

enum EGameplayRole {
  None = 0,
  Loot = 1,
}

enum EMappinVisualState {
  None = 0,
  Default = 1,
  Inactive = 2,
}

enum EFocusOutlineType {
  INVALID = 0,
  ITEM = 1,
  HOSTILE = 2,
}

public native class FocusForcedHighlightData extends IScriptable {
  public let outlineType: EFocusOutlineType;
}

public native class gameItemData extends IScriptable {
  public final native func GetID() -> ItemID;
  public final native func GetQuantity() -> Int32;
  public final native func HasTag(tag: CName) -> Bool;
}

public native class InventoryChangedEvent extends Event {}

// What a killed NPC drops: its items on the ground, despawned once they are taken.
public native class gameItemDropObject extends GameObject {
  private let lootHighlighted: Bool;
  public final native func IsQuest() -> Bool;
  protected cb func OnGameAttached() -> Bool {
    return super.OnGameAttached();
  }
  protected cb func OnItemEntitySpawned(entityID: EntityID) -> Bool {
    return true;
  }
  protected cb func OnInventoryChangedEvent(evt: ref<InventoryChangedEvent>) -> Bool {
    return true;
  }
  public func ShouldRegisterToHUD() -> Bool {
    return true;
  }
  public func DeterminGameplayRole() -> EGameplayRole {
    return EGameplayRole.Loot;
  }
  public func DeterminGameplayRoleMappinVisuaState() -> EMappinVisualState {
    return EMappinVisualState.Default;
  }
  public func IsContainer() -> Bool {
    return true;
  }
  public func GetDefaultHighlight() -> ref<FocusForcedHighlightData> {
    let highlight = new FocusForcedHighlightData();
    highlight.outlineType = EFocusOutlineType.ITEM;
    return highlight;
  }
  public func GetCurrentOutline() -> EFocusOutlineType {
    return EFocusOutlineType.ITEM;
  }
  public func ToggleLootHighlight(enable: Bool) {
    this.lootHighlighted = enable;
  }
  public func IsLootHighlighted() -> Bool {
    return this.lootHighlighted;
  }
}

// A container's items were generated, right after it attached.
public native class InventoryFilledEvent extends Event {}

public native class gameLootContainerBase extends GameObject {
  public final native func IsQuest() -> Bool;
  protected cb func OnGameAttached() -> Bool {
    return super.OnGameAttached();
  }
  protected cb func OnInventoryFilledEvent(evt: ref<InventoryFilledEvent>) -> Bool {
    return true;
  }
  protected cb func OnItemAddedEvent(evt: ref<ItemAddedEvent>) -> Bool {
    return true;
  }
  public func ShouldRegisterToHUD() -> Bool {
    return true;
  }
  public func DeterminGameplayRole() -> EGameplayRole {
    return EGameplayRole.Loot;
  }
  public func GetDefaultHighlight() -> ref<FocusForcedHighlightData> {
    let highlight = new FocusForcedHighlightData();
    highlight.outlineType = EFocusOutlineType.ITEM;
    return highlight;
  }
  public func GetCurrentOutline() -> EFocusOutlineType {
    return EFocusOutlineType.ITEM;
  }
}
