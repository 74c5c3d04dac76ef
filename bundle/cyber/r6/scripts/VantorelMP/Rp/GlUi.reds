module Vantorel.Rp

import Vantorel.Characters.CCStyle

// Icons from the game's atlases and the small animations of the optics and the chat.
public abstract class GlUi {
  // An image of an atlas part, size x size; the money icon is as wide and 0.6 of that high.
  public static func Atlas(parent: ref<inkCompoundWidget>, atlas: ResRef, part: CName, size: Float, color: HDRColor) -> ref<inkImage> {
    let image = new inkImage();
    image.SetAtlasResource(atlas);
    image.SetTexturePart(part);
    image.SetSize(new Vector2(size, Equals(part, n"icon_money") ? 0.6 * size : size));
    image.SetTintColor(color);
    image.Reparent(parent);
    return image;
  }

  // The money icon from the common atlas, every other part from the map pin icons.
  public static func Icon(parent: ref<inkCompoundWidget>, part: CName, size: Float, color: HDRColor) -> ref<inkImage> {
    if Equals(part, n"icon_money") {
      return GlUi.Atlas(parent, r"base\\gameplay\\gui\\common\\icons\\atlas_common.inkatlas", part, size, color);
    }
    return GlUi.Atlas(parent, r"base\\gameplay\\gui\\common\\icons\\mappin_icons.inkatlas", part, size, color);
  }

  // Centred horizontally on the parent, `top` below its top edge.
  public static func CenterX(widget: ref<inkWidget>, top: Float) {
    widget.SetAnchor(inkEAnchor.TopCenter);
    widget.SetAnchorPoint(new Vector2(0.5, 0.0));
    widget.SetMargin(new inkMargin(0.0, top, 0.0, 0.0));
  }

  public static func Panel(parent: ref<inkCompoundWidget>, x: Float, y: Float, w: Float, h: Float, line: HDRColor, fillOpacity: Float) -> ref<inkCanvas> {
    let panel = UiStyle.Canvas(parent, x, y, w, h);
    CCStyle.Cell(panel, n"cell_bg", CCStyle.Ink(), fillOpacity);
    CCStyle.Cell(panel, n"cell_fg", line, 0.85);
    return panel;
  }

  // Fade and Move show their start value at once, so that a delayed one does not flash its end.
  public static func Fade(widget: ref<inkWidget>, from: Float, to: Float, duration: Float, delay: Float) -> ref<inkAnimProxy> {
    widget.SetOpacity(from);
    let fade = new inkAnimTransparency();
    fade.SetStartTransparency(from);
    fade.SetEndTransparency(to);
    return widget.PlayAnimation(GlUi.Eased(fade, duration, delay, inkanimInterpolationType.Quadratic, inkanimInterpolationMode.EasyOut));
  }

  public static func Move(widget: ref<inkWidget>, from: Vector2, to: Vector2, duration: Float, delay: Float) -> ref<inkAnimProxy> {
    widget.SetTranslation(from);
    let move = new inkAnimTranslation();
    move.SetStartTranslation(from);
    move.SetEndTranslation(to);
    return widget.PlayAnimation(GlUi.Eased(move, duration, delay, inkanimInterpolationType.Quadratic, inkanimInterpolationMode.EasyOut));
  }

  // The slow hologram drift of the optics panels: out to the offset and back, for ever.
  public static func Drift(widget: ref<inkWidget>, to: Vector2, duration: Float) -> ref<inkAnimProxy> {
    let drift = new inkAnimTranslation();
    drift.SetStartTranslation(new Vector2(0.0, 0.0));
    drift.SetEndTranslation(to);
    return GlUi.Endless(widget, GlUi.Eased(drift, duration, 0.0, inkanimInterpolationType.Sinusoidal, inkanimInterpolationMode.EasyInOut));
  }

  public static func Flicker(widget: ref<inkWidget>, low: Float, high: Float, duration: Float) -> ref<inkAnimProxy> {
    let flicker = new inkAnimTransparency();
    flicker.SetStartTransparency(high);
    flicker.SetEndTransparency(low);
    return GlUi.Endless(widget, GlUi.Eased(flicker, duration, 0.0, inkanimInterpolationType.Linear, inkanimInterpolationMode.EasyIn));
  }

  // A definition of the one interpolator.
  private static func Eased(interpolator: ref<inkAnimInterpolator>, duration: Float, delay: Float, type: inkanimInterpolationType, mode: inkanimInterpolationMode) -> ref<inkAnimDef> {
    interpolator.SetDuration(duration);
    interpolator.SetStartDelay(delay);
    interpolator.SetType(type);
    interpolator.SetMode(mode);
    let definition = new inkAnimDef();
    definition.AddInterpolator(interpolator);
    return definition;
  }

  private static func Endless(widget: ref<inkWidget>, definition: ref<inkAnimDef>) -> ref<inkAnimProxy> {
    let options: inkAnimOptions;
    options.loopType = inkanimLoopType.PingPong;
    options.loopInfinite = true;
    return widget.PlayAnimationWithOptions(definition, options);
  }
}
