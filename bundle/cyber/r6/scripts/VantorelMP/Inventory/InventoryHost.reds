module Vantorel.Inventory

// The game's inventory screen as the host of ours: it shows only the character's figure, or
// nothing when the web page covers it.
public abstract class VantorelInventoryHost {
  // The widgets of the figure, two levels deep, stay and shrink about their top centre, moved
  // down under the page's header; everything else hides.
  public static func KeepFigure(root: ref<inkCompoundWidget>) {
    let i = 0;
    while i < root.GetNumChildren() {
      let child = root.GetWidgetByIndex(i);
      if VantorelInventoryHost.IsFigure(child) {
        VantorelInventoryHost.Shrink(child);
      } else {
        child.SetVisible(VantorelInventoryHost.KeepInner(child as inkCompoundWidget));
      }
      i += 1;
    }
  }

  // True when a widget of the figure was kept among the children.
  private static func KeepInner(parent: ref<inkCompoundWidget>) -> Bool {
    if !IsDefined(parent) {
      return false;
    }
    let kept = false;
    let i = 0;
    while i < parent.GetNumChildren() {
      let child = parent.GetWidgetByIndex(i);
      if VantorelInventoryHost.IsFigure(child) {
        VantorelInventoryHost.Shrink(child);
        kept = true;
      } else {
        child.SetVisible(false);
      }
      i += 1;
    }
    return kept;
  }

  private static func IsFigure(widget: ref<inkWidget>) -> Bool {
    let name = StrLower(NameToString(widget.GetName()));
    return StrContains(name, "preview") || StrContains(name, "puppet") || StrContains(name, "paperdoll");
  }

  private static func Shrink(widget: ref<inkWidget>) {
    widget.SetVisible(true);
    widget.SetRenderTransformPivot(new Vector2(0.5, 0.0));
    widget.SetScale(new Vector2(0.72, 0.72));
    let at = widget.GetTranslation();
    widget.SetTranslation(new Vector2(at.X, at.Y + 120.0));
  }
}

// The screen's own close: the hub menu closes through its menu events.
@addMethod(gameuiInventoryGameController)
public func VantorelCloseScreen() {
  if IsDefined(this.m_menuEventDispatcher) {
    this.m_menuEventDispatcher.SpawnEvent(n"OnCloseHubMenu");
  }
}

@wrapMethod(gameuiInventoryGameController)
protected cb func OnSetUserData(userData: ref<IScriptable>) -> Bool {
  let result = wrappedMethod(userData);
  let inventory = VantorelInventoryScreenHooks.Inventory();
  if IsDefined(inventory) {
    inventory.screens.OnHostReady(this);
  }
  return result;
}

@wrapMethod(gameuiInventoryGameController)
protected cb func OnUninitialize() -> Bool {
  let inventory = VantorelInventoryScreenHooks.Inventory();
  if IsDefined(inventory) {
    inventory.screens.OnHostGone(this);
  }
  return wrappedMethod();
}

@wrapMethod(inkPreviewGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  let inventory = VantorelInventoryScreenHooks.Inventory();
  let figure = this as gameuiInventoryPuppetPreviewGameController;
  if IsDefined(inventory) && IsDefined(figure) {
    inventory.screens.OnPreview(this);
  }
  return result;
}

// The hub's frame stays hidden over our screens: its intro animations would show its children
// again, so it is made fully transparent as well.
@wrapMethod(MenuHubGameController)
protected cb func OnInitialize() -> Bool {
  let result = wrappedMethod();
  if IsDefined(VantorelInventoryScreenHooks.Inventory()) {
    this.GetRootWidget().SetVisible(false);
    this.GetRootWidget().SetOpacity(0.0);
  }
  return result;
}

@wrapMethod(MenuScenario_HubMenu)
protected cb func OnOpenMenu(menuName: CName) -> Bool {
  let backpack = Equals(menuName, n"backpack") || Equals(menuName, n"crafting_main");
  if backpack && IsDefined(VantorelInventoryScreenHooks.Inventory()) {
    return wrappedMethod(n"inventory_screen");
  }
  return wrappedMethod(menuName);
}

// The game's inventory keys open ours.
@wrapMethod(gameuiInGameMenuGameController)
public func OpenShortcutMenu(actionName: CName) {
  let inventory = VantorelInventoryScreenHooks.Inventory();
  if IsDefined(inventory) && Equals(actionName, n"OpenInventoryMenu") {
    inventory.OpenMenu();
    return;
  }
  wrappedMethod(actionName);
}

@wrapMethod(gameuiInGameMenuGameController)
protected cb func OnAction(action: ref<ListenerAction>, consumer: ref<ListenerActionConsumer>) -> Bool {
  let inventory = VantorelInventoryScreenHooks.Inventory();
  let hub = Equals(action.GetName(), n"OpenHubMenu") && Equals(action.GetType(), gameinputActionType.BUTTON_RELEASED);
  if IsDefined(inventory) && hub {
    consumer.Consume();
    inventory.OpenMenu();
    return true;
  }
  return wrappedMethod(action, consumer);
}

public abstract class VantorelInventoryScreenHooks {
  // The server inventory while a session runs and its issued list is applied; null otherwise, so
  // the game's own screens work as without the mod.
  public static func Inventory() -> ref<VantorelServerInventory> {
    if !VantorelMP_IsActive() {
      return null;
    }
    let inventory = VantorelServerInventory.Get(GetGameInstance());
    return IsDefined(inventory) && inventory.IsReady() ? inventory : null;
  }
}
