// Codeware's ink layers: the HUD layer's window, where widgets go above the HUD; taking a widget
// out of its parent; and the interface sounds of a controller's widgets.

public native class inkVirtualWindow extends inkCanvas {}

public native class inkLayerProxy extends IScriptable {
  public final native func GetVirtualWindow() -> ref<inkVirtualWindow>;
}

public native class inkSystem extends IGameSystem {
  // "inkHUDLayer"; null for a layer the game does not have.
  public final native func GetLayer(layerName: CName) -> ref<inkLayerProxy>;
}

@addMethod(GameInstance)
public static native func GetInkSystem() -> ref<inkSystem>;

// Takes the child out of the widget (nothing for a widget that is no child of it).
@addMethod(inkCompoundWidget)
public final native func RemoveChild(childWidget: ref<inkWidget>);

// The sound map's event for a kind of widget ("Button": "OnHover", "OnPress").
@addMethod(inkCustomController)
public final native func PlaySound(widgetName: CName, eventName: CName);
