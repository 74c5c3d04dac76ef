module Vantorel.Strip

// The game's experience, perks, crafting, stashes and arcade machines are no part of a session.

// A debug grant still goes through.
@wrapMethod(PlayerDevelopmentData)
public func AddExperience(amount: Int32, type: gamedataProficiencyType, isDebug: Bool) {
  if VantorelMP_IsActive() && !isDebug {
    return;
  }
  wrappedMethod(amount, type, isDebug);
}

@wrapMethod(PlayerDevelopmentData)
public func QueueCombatExperience(amount: Int32, type: gamedataProficiencyType) {
  if VantorelMP_IsActive() {
    return;
  }
  wrappedMethod(amount, type);
}

@wrapMethod(PlayerDevelopmentData)
public func BuyNewPerk(perk: CName, forced: Bool) -> Bool {
  if VantorelMP_IsActive() && !forced {
    return false;
  }
  return wrappedMethod(perk, forced);
}

@wrapMethod(CraftingSystem)
private func OnCraftItemRequest(request: ref<CraftItemRequest>) {
  if VantorelMP_IsActive() {
    VantorelStrip.Log("craft request dropped");
    return;
  }
  wrappedMethod(request);
}

@wrapMethod(CraftingSystem)
private func OnUpgradeItemRequest(request: ref<UpgradeItemRequest>) {
  if VantorelMP_IsActive() {
    VantorelStrip.Log("upgrade request dropped");
    return;
  }
  wrappedMethod(request);
}

@wrapMethod(StashControllerPS)
public func GetActions() -> Bool {
  if VantorelMP_IsActive() {
    return false;
  }
  return wrappedMethod();
}

@wrapMethod(DropPointControllerPS)
public func GetActions() -> Bool {
  if VantorelMP_IsActive() {
    return false;
  }
  return wrappedMethod();
}

@wrapMethod(ArcadeMachineControllerPS)
public func GetActions() -> Bool {
  if VantorelMP_IsActive() {
    return false;
  }
  return wrappedMethod();
}

@wrapMethod(Stash)
protected cb func OnOpenStash(evt: ref<OpenStash>) -> Bool {
  if VantorelMP_IsActive() {
    return false;
  }
  return wrappedMethod(evt);
}
