module Vantorel.Rp

import Vantorel.Characters.CCStyle

// The game's minimap as the HUD's straight rectangle, with the district and the clock under it.
// Everything is found by the names of the game's minimap tree; a tree without them keeps the
// game's look.
public abstract class VantorelMinimapShape {
  public static func Enabled() -> Bool {
    return true;
  }

  // Whether the minimap leaves its perspective window at start (only "/hud map flat" moves it).
  public static func Flat() -> Bool {
    return false;
  }

  // Reshapes the minimap under the controller's root once; false when the tree is not the one
  // the shape knows (the game's look stays) or it was shaped already.
  public static func Apply(root: ref<inkCompoundWidget>) -> Bool {
    if !VantorelMinimapShape.Enabled() || !IsDefined(root) || IsDefined(root.GetWidget(n"MiniMapContainer/VantorelMapFrame")) {
      return false;
    }
    let box = root.GetWidget(n"MiniMapContainer") as inkCompoundWidget;
    let mask = root.GetWidget(n"MiniMapContainer/maskedContainer/mask") as inkMask;
    if !IsDefined(box) || !IsDefined(mask) {
      return false;
    }
    // The solid part: square corners instead of the game's rounded cut.
    mask.SetAtlasResource(r"base\\gameplay\\gui\\common\\shapes\\atlas_shapes_sync.inkatlas");
    mask.SetTexturePart(n"mask_rect");
    VantorelMinimapShape.HideGameParts(root);
    VantorelMinimapShape.AddFrame(box);
    let place = VantorelMinimapShape.Label(root, n"VantorelMapPlace", 30, inkEAnchor.TopLeft);
    let time = VantorelMinimapShape.Label(root, n"VantorelMapTime", 48, inkEAnchor.TopRight);
    time.SetHorizontalAlignment(textHorizontalAlignment.Right);
    VantorelMinimapShape.Layout(root, 450.0, 330.0);
    if VantorelMinimapShape.Flat() {
      VantorelMinimapShape.Flatten(root);
    }
    let rp = VantorelRpSystem.Get(GetGameInstance());
    if IsDefined(rp) {
      rp.BindMap(root, place, time);
    }
    return true;
  }

  // Moves the shaped minimap into the HUD layer's flat main window; false without a root or a
  // HUD window.
  public static func Flatten(root: ref<inkWidget>) -> Bool {
    let window = VantorelMinimapShape.HudWindow();
    if !IsDefined(root) || !IsDefined(window) {
      return false;
    }
    // The HUD's own windows tilt it in perspective; the main window draws it straight.
    root.Reparent(window);
    root.SetAnchor(inkEAnchor.TopRight);
    root.SetMargin(new inkMargin(0.0, 112.0, 128.0, 0.0));
    root.SetSize(new Vector2(600.0, 550.0));
    VantorelMinimapShape.Layout(root as inkCompoundWidget, 600.0, 440.0);
    return true;
  }

  // The map box w x h at the top left, the map inside it with a 30 border, the labels under it.
  public static func Layout(root: ref<inkCompoundWidget>, w: Float, h: Float) {
    if !IsDefined(root) {
      return;
    }
    let box = root.GetWidget(n"MiniMapContainer");
    if IsDefined(box) {
      box.SetAnchor(inkEAnchor.TopLeft);
      box.SetMargin(new inkMargin(0.0, 0.0, 0.0, 0.0));
      box.SetSize(new Vector2(w, h));
    }
    let inner = new Vector2(w - 60.0, h - 60.0);
    VantorelMinimapShape.Resize(root.GetWidget(n"MiniMapContainer/unmaskedContainer"), inner);
    VantorelMinimapShape.Resize(root.GetWidget(n"MiniMapContainer/unmaskedContainer/clampedMappinContainer"), inner);
    VantorelMinimapShape.Below(root.GetWidget(n"VantorelMapPlace"), h + 30.0);
    VantorelMinimapShape.Below(root.GetWidget(n"VantorelMapTime"), h + 16.0);
  }

  private static func HudWindow() -> ref<inkVirtualWindow> {
    let ink = GameInstance.GetInkSystem();
    if !IsDefined(ink) {
      return null;
    }
    let layer = ink.GetLayer(n"inkHUDLayer");
    return IsDefined(layer) ? layer.GetVirtualWindow() : null;
  }

  private static func HideGameParts(root: ref<inkCompoundWidget>) {
    for path in [n"holder", n"location", n"MiniMapHeader", n"MiniMapContainer/fluff", n"MiniMapContainer/Loading",
                 n"MiniMapContainer/bg_dots", n"MiniMapContainer/bgColorFiller", n"MiniMapContainer/compassContainer",
                 n"MiniMapContainer/zoneVignette/border"] {
      let part = root.GetWidget(path);
      if IsDefined(part) {
        part.SetVisible(false);
      }
    }
    for path in [n"MiniMapContainer/combatBorderHighlight", n"MiniMapContainer/autoDriveBorderHighlight"] {
      let border = root.GetWidget(path);
      if IsDefined(border) {
        border.SetAnchor(inkEAnchor.Fill);
        border.SetMargin(new inkMargin(0.0, 0.0, 0.0, 0.0));
      }
    }
  }

  // The dark backing under the map and the thin white frame over the backing, both filling the
  // box; the frame's edges are long enough for the flat size.
  private static func AddFrame(box: ref<inkCompoundWidget>) {
    let frame = new inkCanvas();
    frame.SetName(n"VantorelMapFrame");
    frame.SetAnchor(inkEAnchor.Fill);
    frame.SetOpacity(0.24);
    frame.Reparent(box);
    box.ReorderChild(frame, 0);
    VantorelMinimapShape.Edge(frame, inkEAnchor.TopLeft, 600.0, 3.0);
    VantorelMinimapShape.Edge(frame, inkEAnchor.BottomLeft, 600.0, 3.0);
    VantorelMinimapShape.Edge(frame, inkEAnchor.TopLeft, 3.0, 440.0);
    VantorelMinimapShape.Edge(frame, inkEAnchor.TopRight, 3.0, 440.0);
    let back = CCStyle.Rect(box, new HDRColor(0.055, 0.063, 0.078, 1.0), 0.72);
    back.SetName(n"VantorelMapBack");
    back.SetAnchor(inkEAnchor.Fill);
    box.ReorderChild(back, 0);
  }

  private static func Edge(frame: ref<inkCanvas>, anchor: inkEAnchor, w: Float, h: Float) {
    let edge = CCStyle.Rect(frame, new HDRColor(1.0, 1.0, 1.0, 1.0), 1.0);
    edge.SetAnchor(anchor);
    edge.SetSize(new Vector2(w, h));
  }

  private static func Label(root: ref<inkCompoundWidget>, name: CName, size: Int32, anchor: inkEAnchor) -> ref<inkText> {
    let label = CCStyle.Text(root, "", size, new HDRColor(0.953, 0.945, 0.925, 1.0), n"Semi-Bold");
    label.SetName(name);
    label.SetAnchor(anchor);
    return label;
  }

  private static func Resize(widget: wref<inkWidget>, size: Vector2) {
    if IsDefined(widget) {
      widget.SetSize(size);
    }
  }

  private static func Below(widget: wref<inkWidget>, top: Float) {
    if IsDefined(widget) {
      widget.SetMargin(new inkMargin(0.0, top, 0.0, 0.0));
    }
  }
}
