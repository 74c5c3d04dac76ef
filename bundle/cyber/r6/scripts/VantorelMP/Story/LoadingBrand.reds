module Vantorel.Story

// The animated brand of a loading screen: the logo rising into place and the name spelled by
// letters that flash in, twitch and fade, over and over.
public abstract class VantorelLoadingBrand {
  // Once per loading screen, on the widget's topmost parent.
  public static func Attach(widget: ref<inkWidget>) {
    let top = VantorelBrand.Topmost(widget) as inkCompoundWidget;
    if !IsDefined(top) || VantorelLoadingBrand.Has(top) {
      return;
    }
    let stage = new inkCanvas();
    stage.SetName(n"vantorel_loading_brand");
    stage.SetAnchor(inkEAnchor.Centered);
    stage.SetAnchorPoint(new Vector2(0.5, 0.5));
    stage.SetSize(new Vector2(1600.0, 1000.0));
    stage.Reparent(top);
    VantorelLoadingBrand.Logo(stage);
    VantorelLoadingBrand.Letters(stage);
  }

  private static func Has(top: ref<inkCompoundWidget>) -> Bool {
    let i = 0;
    while i < top.GetNumChildren() {
      if Equals(top.GetWidgetByIndex(i).GetName(), n"vantorel_loading_brand") {
        return true;
      }
      i += 1;
    }
    return false;
  }

  private static func Logo(stage: ref<inkCanvas>) {
    let logo = new inkImage();
    logo.SetAtlasResource(r"vantorel\\gui\\loading\\vantorel_logo.inkatlas");
    logo.SetTexturePart(n"whole");
    logo.SetSize(new Vector2(400.0, 400.0));
    logo.SetTintColor(new HDRColor(1.0, 1.0, 1.0, 1.0));
    logo.SetAnchor(inkEAnchor.Centered);
    logo.SetAnchorPoint(new Vector2(0.5, 0.5));
    logo.SetOpacity(0.0);
    logo.SetTranslation(new Vector2(0.0, -96.0));
    logo.Reparent(stage);
    let rise = new inkAnimDef();
    rise.AddInterpolator(VantorelLoadingBrand.Fade(0.0, 1.0, 0.9, 0.0));
    rise.AddInterpolator(VantorelLoadingBrand.Move(new Vector2(0.0, -96.0), new Vector2(0.0, -110.0), 0.9, 0.0));
    logo.PlayAnimation(rise);
  }

  private static func Letters(stage: ref<inkCanvas>) {
    let row = new inkHorizontalPanel();
    row.SetAnchor(inkEAnchor.Centered);
    row.SetAnchorPoint(new Vector2(0.5, 0.5));
    row.SetTranslation(new Vector2(0.0, 250.0));
    row.Reparent(stage);
    let name = "VANTOREL";
    let i = 0;
    while i < StrLen(name) {
      let letter = VantorelBrand.MakeText(StrMid(name, i, 1), 150, new HDRColor(1.0, 1.0, 1.0, 1.0), n"Semi-Bold");
      letter.SetMargin(new inkMargin(18.0, 0.0, 18.0, 0.0));
      letter.SetOpacity(0.0);
      letter.Reparent(row);
      let options: inkAnimOptions;
      options.loopType = inkanimLoopType.Cycle;
      options.loopInfinite = true;
      letter.PlayAnimationWithOptions(VantorelLoadingBrand.LetterAnimation(0.09 * Cast<Float>(i)), options);
      i += 1;
    }
  }

  // One pass of a letter whose turn comes `delay` after the first's; the interpolators of one
  // property follow each other, so the later one holds the widget once it starts.
  public static func LetterAnimation(delay: Float) -> ref<inkAnimDef> {
    let white = new HDRColor(1.0, 1.0, 1.0, 1.0);
    let pass = new inkAnimDef();
    pass.AddInterpolator(VantorelLoadingBrand.Fade(0.0, 1.0, 0.06, delay));
    pass.AddInterpolator(VantorelLoadingBrand.Fade(1.0, 0.3, 0.04, delay + 0.06));
    pass.AddInterpolator(VantorelLoadingBrand.Fade(0.3, 1.0, 0.05, delay + 0.1));
    pass.AddInterpolator(VantorelLoadingBrand.Fade(1.0, 0.0, 0.4, 4.6));
    pass.AddInterpolator(VantorelLoadingBrand.Fade(0.0, 0.0, 0.3, 5.0));
    pass.AddInterpolator(VantorelLoadingBrand.Move(new Vector2(-16.0, 0.0), new Vector2(7.0, 0.0), 0.07, delay));
    pass.AddInterpolator(VantorelLoadingBrand.Move(new Vector2(7.0, 0.0), new Vector2(0.0, 0.0), 0.08, delay + 0.07));
    let twitch = 3.2 + delay / 2.0;
    pass.AddInterpolator(VantorelLoadingBrand.Move(new Vector2(0.0, 0.0), new Vector2(-5.0, 0.0), 0.04, twitch));
    pass.AddInterpolator(VantorelLoadingBrand.Move(new Vector2(-5.0, 0.0), new Vector2(0.0, 0.0), 0.04, twitch + 0.04));
    let colour = new inkAnimColor();
    colour.SetStartColor(new HDRColor(1.0, 0.18, 0.2, 1.0));
    colour.SetEndColor(white);
    pass.AddInterpolator(VantorelLoadingBrand.Timed(colour, 0.35, delay));
    return pass;
  }

  public static func Fade(from: Float, to: Float, duration: Float, delay: Float) -> ref<inkAnimInterpolator> {
    let fade = new inkAnimTransparency();
    fade.SetStartTransparency(from);
    fade.SetEndTransparency(to);
    return VantorelLoadingBrand.Timed(fade, duration, delay);
  }

  public static func Move(from: Vector2, to: Vector2, duration: Float, delay: Float) -> ref<inkAnimInterpolator> {
    let move = new inkAnimTranslation();
    move.SetStartTranslation(from);
    move.SetEndTranslation(to);
    return VantorelLoadingBrand.Timed(move, duration, delay);
  }

  public static func Scale(from: Vector2, to: Vector2, duration: Float, delay: Float) -> ref<inkAnimInterpolator> {
    let scale = new inkAnimScale();
    scale.SetStartScale(from);
    scale.SetEndScale(to);
    return VantorelLoadingBrand.Timed(scale, duration, delay);
  }

  private static func Timed(interpolator: ref<inkAnimInterpolator>, duration: Float, delay: Float) -> ref<inkAnimInterpolator> {
    interpolator.SetDuration(duration);
    interpolator.SetStartDelay(delay);
    interpolator.SetType(inkanimInterpolationType.Linear);
    interpolator.SetMode(inkanimInterpolationMode.EasyIn);
    return interpolator;
  }
}
