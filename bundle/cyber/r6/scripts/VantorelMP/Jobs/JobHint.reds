module Vantorel.Jobs

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle
import Vantorel.Rp.VantorelRpSystem

// The interaction hint ("F  title / caption") near something the player can use. The HUD page
// draws it while linked; the ink plate on the HUD layer stands in otherwise.
public class VantorelJobHint {
  private let key: String;
  private let title: String;
  private let caption: String;
  private let shown: Bool;
  private let web: Bool;
  private let root: ref<inkCanvas>;
  private let titleText: ref<inkText>;
  private let captionText: ref<inkText>;

  // A hint for the F key.
  public static func Create() -> ref<VantorelJobHint> {
    return VantorelJobHint.CreateKey("F");
  }

  public static func CreateKey(key: String) -> ref<VantorelJobHint> {
    let hint = new VantorelJobHint();
    hint.key = key;
    hint.Build();
    return hint;
  }

  // A leading "[F] " in the text is the key, which the plate draws itself.
  public func Show(text: String, caption: String) {
    let prefix = "[" + this.key + "] ";
    this.title = StrBeginsWith(text, prefix) ? StrMid(text, StrLen(prefix), StrLen(text) - StrLen(prefix)) : text;
    this.caption = caption;
    this.shown = true;
    let rp = VantorelRpSystem.Get(GetGameInstance());
    if IsDefined(rp) {
      rp.HintShow(this);
    }
    if !this.IsValid() {
      this.Build();
    }
    if this.IsValid() {
      this.titleText.SetText(this.title);
      this.captionText.SetText(this.caption);
    }
    this.Apply();
  }

  public func Hide() {
    if !this.shown {
      return;
    }
    this.shown = false;
    let rp = VantorelRpSystem.Get(GetGameInstance());
    if IsDefined(rp) {
      rp.HintHide(this);
    }
    this.Apply();
  }

  // The plate exists on the HUD layer.
  public func IsValid() -> Bool {
    return IsDefined(this.root);
  }

  public func IsOn() -> Bool {
    return this.shown;
  }

  public func Key() -> String {
    return this.key;
  }

  public func Title() -> String {
    return this.title;
  }

  public func Caption() -> String {
    return this.caption;
  }

  // The HUD page draws the hint, so the ink plate stands back.
  public func SetWeb(web: Bool) {
    if this.web != web {
      this.web = web;
      this.Apply();
    }
  }

  private func Apply() {
    if IsDefined(this.root) {
      this.root.SetVisible(this.shown && !this.web);
    }
  }

  // Made when the HUD layer exists; until then only the page can draw the hint.
  private func Build() {
    let layer = GameInstance.GetInkSystem().GetLayer(n"inkHUDLayer");
    if !IsDefined(layer) {
      return;
    }
    let root = new inkCanvas();
    root.SetName(n"VantorelJobHint");
    root.SetAnchor(inkEAnchor.Centered);
    root.SetAnchorPoint(new Vector2(0.0, 0.5));
    root.SetMargin(new inkMargin(260.0, 120.0, 0.0, 0.0));
    root.SetSize(new Vector2(1000.0, 150.0));
    root.SetInteractive(false);
    root.SetVisible(false);
    root.Reparent(layer.GetVirtualWindow());
    let plate = UiStyle.Canvas(root, 0.0, 0.0, 760.0, 80.0);
    CCStyle.Cell(plate, n"cell_bg", UiStyle.Ink(), 0.6);
    CCStyle.Place(CCStyle.Rect(plate, UiStyle.Red(), 0.9), 0.0, 0.0, 4.0, 80.0);
    UiStyle.Key(plate, this.key, 16.0, 12.0, 56.0);
    this.titleText = UiStyle.Text(plate, this.title, 38, UiStyle.Cyan(), n"Semi-Bold");
    CCStyle.Place(this.titleText, 96.0, 10.0, 650.0, 60.0);
    this.captionText = UiStyle.Plain(root, this.caption, 24, UiStyle.Red());
    this.captionText.SetOpacity(0.8);
    CCStyle.Place(this.captionText, 4.0, 88.0, 990.0, 40.0);
    this.root = root;
  }
}
