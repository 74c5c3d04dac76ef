module Vantorel.Strip

// The hub keeps the inventory and the map; a cut menu reached some other way opens the inventory.

@wrapMethod(MenuDataBuilder)
public func Add(identifier: HubMenuItems, fullscreenName: CName, labelKey: CName) -> ref<MenuDataBuilder> {
  if VantorelMP_IsActive() && !VantorelStrip.HubAllowed(identifier) {
    return this;
  }
  return wrappedMethod(identifier, fullscreenName, labelKey);
}

@wrapMethod(gameuiInGameMenuGameController)
public func OpenShortcutMenu(actionName: CName) {
  let cut = Equals(actionName, n"OpenJournalMenu") || Equals(actionName, n"OpenPerksMenu") || Equals(actionName, n"OpenCraftingMenu");
  if VantorelMP_IsActive() && cut {
    return;
  }
  wrappedMethod(actionName);
}

@wrapMethod(MenuScenario_HubMenu)
protected cb func OnOpenMenu(menuName: CName) -> Bool {
  if !VantorelMP_IsActive() || VantorelStrip.MenuAllowed(menuName) {
    return wrappedMethod(menuName);
  }
  VantorelStrip.Log("menu " + NameToString(menuName) + " is cut, opening inventory");
  return wrappedMethod(n"inventory_screen");
}
