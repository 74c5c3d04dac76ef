module Vantorel.Story

import Vantorel.Network.Managers.NetworkGameSystem

// The service's brand in place of the game's loading scenery, and the muting of what the game
// plays behind it.
public abstract class VantorelBrand {
  // A centred text in the game's Rajdhani family.
  public static func MakeText(text: String, size: Int32, color: HDRColor, style: CName) -> ref<inkText> {
    let label = new inkText();
    label.SetText(text);
    label.SetFontFamily("base\\gameplay\\gui\\fonts\\raj\\raj.inkfontfamily");
    label.SetFontStyle(style);
    label.SetFontSize(size);
    label.SetTintColor(color);
    label.SetHorizontalAlignment(textHorizontalAlignment.Center);
    label.SetVerticalAlignment(textVerticalAlignment.Center);
    label.SetAnchor(inkEAnchor.TopCenter);
    label.SetAnchorPoint(new Vector2(0.5, 0.0));
    label.SetMargin(new inkMargin(0.0, 8.0, 0.0, 8.0));
    return label;
  }

  // A near-black canvas over the whole root with the brand's three lines centred on it.
  public static func Build(root: ref<inkCompoundWidget>, subtitle: String) -> ref<inkCanvas> {
    let brand = new inkCanvas();
    brand.SetName(n"vantorel_brand");
    brand.SetAnchor(inkEAnchor.Fill);
    brand.Reparent(root);
    let back = new inkRectangle();
    back.SetAnchor(inkEAnchor.Fill);
    back.SetTintColor(new HDRColor(0.03, 0.03, 0.04, 1.0));
    back.Reparent(brand);
    let column = new inkVerticalPanel();
    column.SetAnchor(inkEAnchor.Centered);
    column.SetAnchorPoint(new Vector2(0.5, 0.5));
    column.Reparent(brand);
    VantorelBrand.MakeText("VANTOREL", 120, new HDRColor(1.0, 1.0, 1.0, 1.0), n"Semi-Bold").Reparent(column);
    VantorelBrand.MakeText("VOVEZAZID ER", 64, new HDRColor(1.0, 0.902, 0.0, 1.0), n"Semi-Bold").Reparent(column);
    VantorelBrand.MakeText(subtitle, 36, new HDRColor(0.8, 0.8, 0.8, 1.0), n"Medium").Reparent(column);
    return brand;
  }

  // Everything under the widget's topmost parent: videos stopped and hidden, the game's
  // loading parts, credits and glow hidden.
  public static func MuteLayer(widget: ref<inkWidget>) {
    if !IsDefined(widget) {
      return;
    }
    let top = VantorelBrand.Topmost(widget);
    VantorelBrand.MuteVideos(top);
    VantorelBrand.HideScenery(top);
  }

  public static func MuteVideos(widget: ref<inkWidget>) {
    let video = widget as inkVideo;
    if IsDefined(video) {
      video.Stop();
      video.SetVisible(false);
      return;
    }
    let compound = widget as inkCompoundWidget;
    if !IsDefined(compound) {
      return;
    }
    let i = 0;
    while i < compound.GetNumChildren() {
      VantorelBrand.MuteVideos(compound.GetWidgetByIndex(i));
      i += 1;
    }
  }

  // A hidden widget hides its children with it.
  public static func HideScenery(widget: ref<inkWidget>) {
    let name = widget.GetName();
    if Equals(name, n"LoadingPartsContainer") || Equals(name, n"creditsContainer") || Equals(name, n"glower") {
      widget.SetVisible(false);
      return;
    }
    let compound = widget as inkCompoundWidget;
    if !IsDefined(compound) {
      return;
    }
    let i = 0;
    while i < compound.GetNumChildren() {
      VantorelBrand.HideScenery(compound.GetWidgetByIndex(i));
      i += 1;
    }
  }

  // Ends the game's loading sound.
  public static func MuteAudio() {
    GameInstance.GetAudioSystem(GetGameInstance()).Play(n"ls_global_end");
  }

  public static func Log(text: String) {
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[loading] " + text + ", active " + (VantorelMP_IsActive() ? "true" : "false"));
    }
  }

  public static func Topmost(widget: ref<inkWidget>) -> ref<inkWidget> {
    let top = widget;
    let parent = widget.GetParentWidget();
    while IsDefined(parent) {
      top = parent;
      parent = parent.GetParentWidget();
    }
    return top;
  }
}
