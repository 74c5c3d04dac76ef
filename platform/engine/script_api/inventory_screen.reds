// The hub menu's frame and its inventory screen (hub_menu.h, inventory_screen.h): the frame's
// controller over the hub's root, the inventory screen's controller over its page with the
// character's figure, the figure's own preview controller, and the menu-event dispatcher that
// the screens spawn their menu events on ("OnCloseHubMenu" closes the hub menu).

public native class inkMenuEventDispatcher extends IScriptable {
  public final native func SpawnEvent(eventName: CName);
}

// The hub menu's frame: its bar and backdrop over the open screen.
public class MenuHubGameController extends inkGameController {
  protected cb func OnInitialize() -> Bool {
    this.GetRootWidget().SetVisible(true);
    this.GetRootWidget().SetOpacity(1.0);
    return true;
  }

  // The frame as the game lays it out: its bar, its backdrop and the player's level.
  public final func OpenStandIn() {
    let root = this.GetRootCompoundWidget();
    for part in [n"menu_hub_bar", n"background", n"player_level"] {
      let widget = new inkCanvas();
      widget.SetName(part);
      widget.Reparent(root);
    }
  }
}

// A 3D figure drawn into the page; dragging over it turns it.
public class inkPreviewGameController extends inkGameController {
  private let yaw: Float;
  protected cb func OnInitialize() -> Bool {
    return true;
  }
  public final func Rotate(yaw: Float) {
    this.yaw += yaw;
  }
  // How far the figure has been turned, in degrees.
  public final func RotationStandIn() -> Float {
    return this.yaw;
  }
}

public class gameuiPuppetPreviewGameController extends inkPreviewGameController {}

// The inventory screen's figure of the player.
public class gameuiInventoryPuppetPreviewGameController extends gameuiPuppetPreviewGameController {}

// The hub's inventory screen: its page of item grids with the character's figure.
public class gameuiInventoryGameController extends inkGameController {
  protected let m_menuEventDispatcher: wref<inkMenuEventDispatcher>;

  protected cb func OnInitialize() -> Bool {
    return true;
  }

  protected cb func OnSetMenuEventDispatcher(menuEventDispatcher: ref<inkMenuEventDispatcher>) -> Bool {
    this.m_menuEventDispatcher = menuEventDispatcher;
    return true;
  }

  protected cb func OnSetUserData(userData: ref<IScriptable>) -> Bool {
    return true;
  }

  protected cb func OnUninitialize() -> Bool {
    return true;
  }

  // The page as the game lays it out: the figure's holder with its preview and the paper doll
  // under a wrapper, and the item grids, headers and hints beside them.
  public final func OpenStandIn() {
    let root = this.GetRootCompoundWidget();
    let wrapper = new inkCanvas();
    wrapper.SetName(n"wrapper");
    wrapper.Reparent(root);
    for part in [n"characterPreview", n"PaperDoll", n"itemsGrid"] {
      let widget = new inkCanvas();
      widget.SetName(part);
      widget.Reparent(wrapper);
    }
    for part in [n"puppet_holder", n"header", n"buttonHints"] {
      let widget = new inkCanvas();
      widget.SetName(part);
      widget.Reparent(root);
    }
  }
}
