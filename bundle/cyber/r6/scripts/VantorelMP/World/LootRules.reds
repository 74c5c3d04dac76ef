module Vantorel.World

import Vantorel.Strip.*

// No loot of the game in a session: containers, drops and the bodies of world NPCs are emptied
// as they come, keeping the items tagged "Quest"; nothing is dropped from a hand.

public func VantorelIsWorldBody(puppet: ref<ScriptedPuppet>) -> Bool {
  return VantorelIsWorldNpc(puppet) && (puppet.IsDead() || puppet.IsIncapacitated());
}

// Empties the object again on the next frame, after what the game adds at once.
public class VantorelLootLater extends DelayCallback {
  public let object: wref<GameObject>;

  public static func Schedule(object: ref<GameObject>) {
    let later = new VantorelLootLater();
    later.object = object;
    GameInstance.GetDelaySystem(GetGameInstance()).DelayCallback(later, 0.0, false);
  }

  public func Call() {
    if IsDefined(this.object) {
      VantorelRemoveLoot(this.object);
    }
  }
}

@wrapMethod(gameLootContainerBase)
protected cb func OnGameAttached() -> Bool {
  let result = wrappedMethod();
  if VantorelCutsContainer(this) {
    VantorelRemoveLoot(this);
  }
  return result;
}

@wrapMethod(gameLootContainerBase)
protected cb func OnInventoryFilledEvent(evt: ref<InventoryFilledEvent>) -> Bool {
  let result = wrappedMethod(evt);
  if VantorelCutsContainer(this) {
    VantorelRemoveLoot(this);
  }
  return result;
}

// The item leaves again at once; the game never hears of it.
@wrapMethod(gameLootContainerBase)
protected cb func OnItemAddedEvent(evt: ref<ItemAddedEvent>) -> Bool {
  if !VantorelCutsContainer(this) {
    return wrappedMethod(evt);
  }
  VantorelRemoveLoot(this);
  return true;
}

@wrapMethod(gameItemDropObject)
protected cb func OnGameAttached() -> Bool {
  let result = wrappedMethod();
  if VantorelCutsDrop(this) {
    VantorelRemoveLoot(this);
  }
  return result;
}

@wrapMethod(ScriptedPuppet)
protected cb func OnDeath(evt: ref<gameDeathEvent>) -> Bool {
  let result = wrappedMethod(evt);
  if VantorelMP_IsActive() && VantorelIsWorldNpc(this) {
    VantorelRemoveLoot(this);
  }
  return result;
}

@wrapMethod(ScriptedPuppet)
protected cb func OnItemAddedEvent(evt: ref<ItemAddedEvent>) -> Bool {
  if VantorelMP_IsActive() && VantorelIsWorldBody(this) {
    VantorelRemoveLoot(this);
  }
  return wrappedMethod(evt);
}

@wrapMethod(NPCPuppet)
protected func OnIncapacitated() {
  wrappedMethod();
  if VantorelMP_IsActive() && VantorelIsWorldBody(this) {
    VantorelRemoveLoot(this);
    VantorelLootLater.Schedule(this);
  }
}

@wrapMethod(ScriptedPuppet)
protected func EvaluateLootQuality() -> Bool {
  if VantorelMP_IsActive() && VantorelIsWorldBody(this) {
    VantorelLootLater.Schedule(this);
  }
  return wrappedMethod();
}

// A body keeps a loot interaction only for the story's items it still holds.
@wrapMethod(ScriptedPuppet)
protected func UpdateLootInteraction() {
  if !VantorelMP_IsActive() || !VantorelIsWorldNpc(this) || this.IsActive() {
    wrappedMethod();
    return;
  }
  if !VantorelRemoveLoot(this) {
    this.SetLootInteraction(false);
    return;
  }
  wrappedMethod();
}

@wrapMethod(ScriptedPuppet)
protected func LootAllItems() {
  if VantorelMP_IsActive() && VantorelIsWorldNpc(this) {
    VantorelRemoveLoot(this);
  }
  wrappedMethod();
}

@wrapMethod(ScriptedPuppet)
protected func DropHeldItems() -> Bool {
  return VantorelMP_IsActive() ? false : wrappedMethod();
}
