module Vantorel.Characters

// The colours and widget builders of every ink screen of the modules. Layouts use a 3840x2160
// canvas with top-left anchors; the builders attach a widget and set no position: callers place
// it with Place.
public abstract class CCStyle {
  public static func Red() -> HDRColor {
    return new HDRColor(1.1761, 0.3809, 0.3476, 1.0);
  }

  public static func DarkRed() -> HDRColor {
    return new HDRColor(0.411765, 0.086275, 0.090196, 1.0);
  }

  public static func Cyan() -> HDRColor {
    return new HDRColor(0.368627, 0.964706, 1.0, 1.0);
  }

  public static func Yellow() -> HDRColor {
    return new HDRColor(1.1192, 0.8441, 0.2565, 1.0);
  }

  public static func White() -> HDRColor {
    return new HDRColor(0.92, 0.92, 0.9, 1.0);
  }

  public static func Grey() -> HDRColor {
    return new HDRColor(0.55, 0.55, 0.58, 1.0);
  }

  public static func Ink() -> HDRColor {
    return new HDRColor(0.054902, 0.054902, 0.090196, 1.0);
  }

  public static func Font() -> String {
    return "base\\gameplay\\gui\\fonts\\raj\\raj.inkfontfamily";
  }

  public static func Text(parent: ref<inkCompoundWidget>, text: String, size: Int32, color: HDRColor, style: CName) -> ref<inkText> {
    let widget = new inkText();
    widget.SetFontFamily(CCStyle.Font());
    widget.SetFontStyle(style);
    widget.SetFontSize(size);
    widget.SetText(text);
    widget.SetTintColor(color);
    widget.SetAnchor(inkEAnchor.TopLeft);
    widget.SetHorizontalAlignment(textHorizontalAlignment.Left);
    widget.SetVerticalAlignment(textVerticalAlignment.Center);
    widget.Reparent(parent);
    return widget;
  }

  public static func Rect(parent: ref<inkCompoundWidget>, color: HDRColor, opacity: Float) -> ref<inkRectangle> {
    let widget = new inkRectangle();
    widget.SetTintColor(color);
    widget.SetOpacity(opacity);
    widget.Reparent(parent);
    return widget;
  }

  // A cell of the shapes atlas ("cell_bg" or "cell_fg"), nine-slice scaled over the parent.
  public static func Cell(parent: ref<inkCompoundWidget>, part: CName, color: HDRColor, opacity: Float) -> ref<inkImage> {
    let widget = new inkImage();
    widget.SetAtlasResource(r"base\\gameplay\\gui\\common\\shapes\\atlas_shapes_sync.inkatlas");
    widget.SetTexturePart(part);
    widget.SetNineSliceScale(true);
    widget.SetNineSliceGrid(new inkMargin(0.0, 0.0, 10.0, 0.0));
    widget.SetAnchor(inkEAnchor.Fill);
    widget.SetTintColor(color);
    widget.SetOpacity(opacity);
    widget.Reparent(parent);
    return widget;
  }

  public static func Place(widget: ref<inkWidget>, x: Float, y: Float, width: Float, height: Float) {
    widget.SetAnchor(inkEAnchor.TopLeft);
    widget.SetMargin(new inkMargin(x, y, 0.0, 0.0));
    widget.SetSize(new Vector2(width, height));
  }

  public static func Button(parent: ref<inkCompoundWidget>, name: CName, text: String, width: Float) -> ref<SimpleButton> {
    let button = SimpleButton.Create();
    button.SetName(name);
    button.SetText(text);
    button.SetWidth(width);
    button.Reparent(parent);
    return button;
  }

  public static func Input(parent: ref<inkCompoundWidget>, name: CName, hint: String, maxLength: Int32, width: Float) -> ref<HubTextInput> {
    let input = HubTextInput.Create();
    input.SetName(name);
    input.SetDefaultText(hint);
    input.SetMaxLength(maxLength);
    input.SetWidth(width);
    input.Reparent(parent);
    return input;
  }
}
