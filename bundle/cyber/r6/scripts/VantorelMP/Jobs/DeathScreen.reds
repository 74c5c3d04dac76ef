module Vantorel.Jobs

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle
import Vantorel.Story.VantorelLoadingBrand
import Vantorel.WebUI.*

// The death screen: the `death` page on the HUD layer while the page answers, else an ink screen
// built from the game's death-menu artwork. A page that leaves three updates unanswered is given
// up for ink, so that the player is never left without the screen.
public class VantorelDeathScreen {
  private let web: Bool;
  private let unanswered: Int32;
  private let root: ref<inkCanvas>;
  private let ecg: ref<inkImage>;
  private let pulse: ref<inkText>;
  private let panel: ref<inkCanvas>;
  private let head: ref<inkText>;
  private let sub: ref<inkText>;
  private let callHint: ref<VantorelInputHint>;
  private let reportHint: ref<VantorelInputHint>;
  private let respawnHint: ref<VantorelInputHint>;
  private let animations: array<ref<inkAnimProxy>>;

  // The page when it is ready now.
  public static func Create() -> ref<VantorelDeathScreen> {
    let screen = new VantorelDeathScreen();
    screen.web = VantorelUI_IsReady();
    return screen;
  }

  public func IsWeb() -> Bool {
    return this.web;
  }

  public func Update(info: ref<VantorelDeathInfo>) {
    if this.web {
      VantorelUI_Emit("death:update", info.Json());
      this.unanswered += 1;
      if this.unanswered < 3 {
        return;
      }
      VantorelUI_Emit("death:close", "");
      this.web = false;
    }
    if !IsDefined(this.root) {
      this.Build();
    }
    if IsDefined(this.root) {
      this.Show(info);
    }
  }

  // The page answered an update.
  public func OnShown() {
    this.unanswered = 0;
  }

  public func Remove() {
    if this.web {
      VantorelUI_Emit("death:close", "");
      return;
    }
    for animation in this.animations {
      animation.Stop();
    }
    ArrayClear(this.animations);
    if IsDefined(this.root) {
      let parent = this.root.GetParentWidget();
      if IsDefined(parent) {
        parent.RemoveChild(this.root);
      }
      this.root = null;
    }
  }

  private func Show(info: ref<VantorelDeathInfo>) {
    let beats = Max(0, info.left * 40 / 300);
    this.pulse.SetText("Пульс " + IntToString(beats) + "   NRN.FAILURE 0" + IntToString(info.left));
    this.ecg.SetScale(new Vector2(1.0, MaxF(0.08, Cast<Float>(beats) / 40.0)));
    this.ShowPanel(info);
    this.callHint.SetActive(info.call == 0);
    this.reportHint.SetVisible(StrLen(info.killer) > 0);
    this.reportHint.SetActive(!info.reported);
    this.respawnHint.SetNote(info.left > 0 ? VantorelDeathInfo.Clock(info.left) : "");
    this.respawnHint.SetActive(info.left <= 0);
  }

  private func ShowPanel(info: ref<VantorelDeathInfo>) {
    let visible = true;
    if info.call == 2 {
      this.head.SetText("Вызов принят");
      this.sub.SetText(info.medic + (info.dist >= 0 ? ", " + IntToString(info.dist) + " м" : ""));
    } else if info.call == 1 {
      this.head.SetText(info.medics > 0 ? "В пути" : "Вызов отправлен");
      this.sub.SetText("Медиков на смене: " + IntToString(info.medics));
    } else {
      visible = info.medics > 0;
      this.head.SetText("На смене");
      this.sub.SetText("Медиков: " + IntToString(info.medics));
    }
    this.panel.SetVisible(visible);
  }

  // Waits for the HUD layer: without it the next update tries again.
  private func Build() {
    let layer = GameInstance.GetInkSystem().GetLayer(n"inkHUDLayer");
    if !IsDefined(layer) {
      return;
    }
    let root = new inkCanvas();
    root.SetName(n"VantorelDeathScreen");
    root.SetAnchor(inkEAnchor.Fill);
    root.SetInteractive(false);
    root.Reparent(layer.GetVirtualWindow());
    let dim = CCStyle.Rect(root, UiStyle.Ink(), 0.5);
    dim.SetAnchor(inkEAnchor.Fill);
    let flatline = VantorelDeathScreen.Part(root, n"flatline", -200.0, 940.0, 4240.0, 180.0);
    flatline.SetTintColor(UiStyle.Red());
    this.Flicker(flatline, 0.35, 0.9, 1.4);
    let optics = CCStyle.Text(root, "KIROSHI OPTICS: СБОЙ", 36, UiStyle.Red(), n"Semi-Bold");
    optics.SetName(n"optics");
    CCStyle.Place(optics, 190.0, 120.0, 1200.0, 60.0);
    this.Flicker(optics, 0.55, 1.0, 0.18);
    VantorelDeathScreen.Part(root, n"f1", 60.0, 110.0, 110.0, 80.0);
    VantorelDeathScreen.Part(root, n"sync", 190.0, 190.0, 600.0, 40.0);
    CCStyle.Place(CCStyle.Text(root, "БЕЗ СОЗНАНИЯ", 128, UiStyle.Red(), n"Semi-Bold"), 190.0, 1260.0, 2400.0, 160.0);
    this.pulse = CCStyle.Text(root, "", 40, UiStyle.Cyan(), n"Medium");
    this.pulse.SetName(n"pulse");
    CCStyle.Place(this.pulse, 190.0, 1430.0, 1600.0, 56.0);
    this.ecg = VantorelDeathScreen.Part(root, n"all sec", 190.0, 1500.0, 1600.0, 120.0);
    this.ecg.SetName(n"ecg");
    this.ecg.SetRenderTransformPivot(new Vector2(0.5, 0.5));
    this.BuildPanel(root);
    this.callHint = VantorelInputHint.Create(root, n"hint_call", 1820.0, "E", "Вызвать Trauma Team");
    this.reportHint = VantorelInputHint.Create(root, n"hint_report", 1900.0, "R", "Сообщить NCPD");
    this.respawnHint = VantorelInputHint.Create(root, n"hint_respawn", 1980.0, "ENTER", "Возродиться в больнице");
    this.root = root;
  }

  private func BuildPanel(root: ref<inkCanvas>) {
    this.panel = UiStyle.Canvas(root, 2720.0, 240.0, 1000.0, 200.0);
    this.panel.SetName(n"tti");
    CCStyle.Cell(this.panel, n"cell_bg", UiStyle.Ink(), 0.6);
    CCStyle.Place(CCStyle.Text(this.panel, "TRAUMA TEAM INTERNATIONAL", 30, UiStyle.Red(), n"Semi-Bold"), 40.0, 20.0, 920.0, 40.0);
    this.head = CCStyle.Text(this.panel, "", 48, UiStyle.Cyan(), n"Semi-Bold");
    CCStyle.Place(this.head, 40.0, 70.0, 920.0, 60.0);
    this.sub = CCStyle.Text(this.panel, "", 32, UiStyle.Cyan(), n"Medium");
    CCStyle.Place(this.sub, 40.0, 136.0, 920.0, 44.0);
  }

  // A part of the game's death-menu atlas.
  private static func Part(parent: ref<inkCompoundWidget>, part: CName, x: Float, y: Float, w: Float, h: Float) -> ref<inkImage> {
    let image = new inkImage();
    image.SetName(part);
    image.SetAtlasResource(r"base\\gameplay\\gui\\fullscreen\\death_menu\\atlas_death_screen.inkatlas");
    image.SetTexturePart(part);
    CCStyle.Place(image, x, y, w, h);
    image.Reparent(parent);
    return image;
  }

  // Back and forth between the two opacities, endlessly.
  private func Flicker(widget: ref<inkWidget>, low: Float, high: Float, seconds: Float) {
    let flicker = new inkAnimDef();
    flicker.AddInterpolator(VantorelLoadingBrand.Fade(low, high, seconds, 0.0));
    let options: inkAnimOptions;
    options.loopType = inkanimLoopType.PingPong;
    options.loopInfinite = true;
    ArrayPush(this.animations, widget.PlayAnimationWithOptions(flicker, options));
  }
}
