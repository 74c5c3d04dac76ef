module Vantorel.Strip

// The game's loot is no part of a session (the service's own items never use the game's drops):
// drops are emptied a frame after they appear, and drops, containers and dead world NPCs show
// no loot icon, role, highlight or outline. Quest objects and items tagged "Quest" stay.

// Empties a drop on the next frame; the engine despawns it once empty.
public class VantorelDropStrip extends DelayCallback {
  public let drop: wref<gameItemDropObject>;

  public static func Schedule(drop: ref<gameItemDropObject>) {
    let strip = new VantorelDropStrip();
    strip.drop = drop;
    GameInstance.GetDelaySystem(GetGameInstance()).DelayCallback(strip, 0.0, false);
  }

  public func Call() {
    if !IsDefined(this.drop) || !this.drop.IsAttached() || this.drop.IsQuest() {
      return;
    }
    VantorelRemoveLoot(this.drop);
  }
}

// Takes every item the object holds but those tagged "Quest"; whether any "Quest" item stays.
public func VantorelRemoveLoot(object: ref<GameObject>) -> Bool {
  let transactions = GameInstance.GetTransactionSystem(GetGameInstance());
  let items: array<ref<gameItemData>>;
  transactions.GetItemList(object, items);
  let questKept = false;
  for item in items {
    if item.HasTag(n"Quest") {
      questKept = true;
    } else {
      transactions.RemoveItem(object, item.GetID(), item.GetQuantity());
    }
  }
  return questKept;
}

// A loot object the rules cut: the plug-in is active and it is no quest object.
public func VantorelCutsDrop(drop: ref<gameItemDropObject>) -> Bool {
  return VantorelMP_IsActive() && !drop.IsQuest();
}

public func VantorelCutsContainer(container: ref<gameLootContainerBase>) -> Bool {
  return VantorelMP_IsActive() && !container.IsQuest();
}

public func VantorelCutsDeadNpc(puppet: ref<ScriptedPuppet>) -> Bool {
  return VantorelMP_IsActive() && VantorelIsWorldNpc(puppet) && puppet.IsDead();
}

@wrapMethod(gameItemDropObject)
protected cb func OnItemEntitySpawned(entityID: EntityID) -> Bool {
  let result = wrappedMethod(entityID);
  if VantorelCutsDrop(this) {
    VantorelDropStrip.Schedule(this);
  }
  return result;
}

@wrapMethod(gameItemDropObject)
protected cb func OnInventoryChangedEvent(evt: ref<InventoryChangedEvent>) -> Bool {
  let result = wrappedMethod(evt);
  let items: array<ref<gameItemData>>;
  GameInstance.GetTransactionSystem(GetGameInstance()).GetItemList(this, items);
  if VantorelCutsDrop(this) && ArraySize(items) > 0 {
    VantorelDropStrip.Schedule(this);
  }
  return result;
}

@wrapMethod(gameItemDropObject)
public func ShouldRegisterToHUD() -> Bool {
  return VantorelCutsDrop(this) ? false : wrappedMethod();
}

@wrapMethod(gameItemDropObject)
public func DeterminGameplayRole() -> EGameplayRole {
  return VantorelCutsDrop(this) ? EGameplayRole.None : wrappedMethod();
}

@wrapMethod(gameItemDropObject)
public func DeterminGameplayRoleMappinVisuaState() -> EMappinVisualState {
  return VantorelCutsDrop(this) ? EMappinVisualState.Inactive : wrappedMethod();
}

@wrapMethod(gameItemDropObject)
public func IsContainer() -> Bool {
  return VantorelCutsDrop(this) ? false : wrappedMethod();
}

@wrapMethod(gameItemDropObject)
public func GetDefaultHighlight() -> ref<FocusForcedHighlightData> {
  return VantorelCutsDrop(this) ? null : wrappedMethod();
}

@wrapMethod(gameItemDropObject)
public func GetCurrentOutline() -> EFocusOutlineType {
  return VantorelCutsDrop(this) ? EFocusOutlineType.INVALID : wrappedMethod();
}

@wrapMethod(gameItemDropObject)
public func ToggleLootHighlight(enable: Bool) {
  wrappedMethod(VantorelCutsDrop(this) ? false : enable);
}

@wrapMethod(gameLootContainerBase)
public func ShouldRegisterToHUD() -> Bool {
  return VantorelCutsContainer(this) ? false : wrappedMethod();
}

@wrapMethod(gameLootContainerBase)
public func DeterminGameplayRole() -> EGameplayRole {
  return VantorelCutsContainer(this) ? EGameplayRole.None : wrappedMethod();
}

@wrapMethod(gameLootContainerBase)
public func GetDefaultHighlight() -> ref<FocusForcedHighlightData> {
  return VantorelCutsContainer(this) ? null : wrappedMethod();
}

@wrapMethod(gameLootContainerBase)
public func GetCurrentOutline() -> EFocusOutlineType {
  return VantorelCutsContainer(this) ? EFocusOutlineType.INVALID : wrappedMethod();
}

@wrapMethod(ScriptedPuppet)
public func IsContainer() -> Bool {
  return VantorelMP_IsActive() && VantorelIsWorldNpc(this) ? false : wrappedMethod();
}

@wrapMethod(ScriptedPuppet)
public func GetDefaultHighlight() -> ref<FocusForcedHighlightData> {
  return VantorelCutsDeadNpc(this) ? null : wrappedMethod();
}

@wrapMethod(ScriptedPuppet)
public func GetCurrentOutline() -> EFocusOutlineType {
  return VantorelCutsDeadNpc(this) ? EFocusOutlineType.INVALID : wrappedMethod();
}

// An item of a drop the rules cut is cut with it.
public func VantorelCutsDropItem(item: ref<ItemObject>) -> Bool {
  let drop = item.GetConnectedItemDrop();
  return IsDefined(drop) && VantorelCutsDrop(drop);
}

@wrapMethod(ItemObject)
public func DeterminGameplayRole() -> EGameplayRole {
  return VantorelCutsDropItem(this) ? EGameplayRole.None : wrappedMethod();
}

@wrapMethod(ItemObject)
public func IsContainer() -> Bool {
  return VantorelCutsDropItem(this) ? false : wrappedMethod();
}

@wrapMethod(ItemObject)
public func GetDefaultHighlight() -> ref<FocusForcedHighlightData> {
  return VantorelCutsDropItem(this) ? null : wrappedMethod();
}

@wrapMethod(ItemObject)
public func GetCurrentOutline() -> EFocusOutlineType {
  return VantorelCutsDropItem(this) ? EFocusOutlineType.INVALID : wrappedMethod();
}

@wrapMethod(ItemObject)
public func ToggleLootHighlight(enable: Bool) {
  wrappedMethod(VantorelCutsDropItem(this) ? false : enable);
}
