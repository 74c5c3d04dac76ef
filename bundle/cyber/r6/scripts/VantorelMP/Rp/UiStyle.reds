module Vantorel.Rp

import Vantorel.Characters.CCStyle

// The menu look every ink menu of the modules shares, taken from the game's own interface:
// turquoise text, red lines and frames, yellow only for the active thing, black panels with the
// game's cut-corner cells. Layouts in the 3840x2160 ink space, top-left anchored.
public abstract class UiStyle {
  public static func Cyan() -> HDRColor {
    return new HDRColor(0.368627, 0.964706, 1.0, 1.0);
  }

  public static func Red() -> HDRColor {
    return new HDRColor(1.1761, 0.3809, 0.3476, 1.0);
  }

  public static func DarkRed() -> HDRColor {
    return new HDRColor(0.411765, 0.086275, 0.090196, 1.0);
  }

  // Paler than the character screen's yellow.
  public static func Yellow() -> HDRColor {
    return new HDRColor(0.976471, 0.937255, 0.411765, 1.0);
  }

  public static func Grey() -> HDRColor {
    return new HDRColor(0.45, 0.5, 0.52, 1.0);
  }

  // Pure black: the panels sit over the game's picture at 60 %.
  public static func Ink() -> HDRColor {
    return new HDRColor(0.0, 0.0, 0.0, 1.0);
  }

  // Captions, titles and buttons: always upper case.
  public static func Text(parent: ref<inkCompoundWidget>, text: String, size: Int32, color: HDRColor, style: CName) -> ref<inkText> {
    let widget = CCStyle.Text(parent, text, size, color, style);
    widget.SetLetterCase(textLetterCase.UpperCase);
    return widget;
  }

  // Free text (names, reasons, item names) keeps its case.
  public static func Plain(parent: ref<inkCompoundWidget>, text: String, size: Int32, color: HDRColor) -> ref<inkText> {
    return CCStyle.Text(parent, text, size, color, n"Medium");
  }

  // The game panel: cells, the bar on its top edge, the title with its line (only with a title)
  // and the small captions on its edges.
  public static func Panel(parent: ref<inkCompoundWidget>, x: Float, y: Float, w: Float, h: Float, title: String, tech: String) -> ref<inkCanvas> {
    let panel = UiStyle.Canvas(parent, x, y, w, h);
    CCStyle.Cell(panel, n"cell_bg", UiStyle.Ink(), 0.6);
    CCStyle.Cell(panel, n"cell_fg", UiStyle.Red(), 0.9);
    CCStyle.Place(CCStyle.Rect(panel, UiStyle.Red(), 0.9), 40.0, 0.0, 220.0, 6.0);
    if StrLen(title) > 0 {
      CCStyle.Place(UiStyle.Text(panel, title, 44, UiStyle.Red(), n"Semi-Bold"), 50.0, 28.0, w - 100.0, 56.0);
      CCStyle.Place(CCStyle.Rect(panel, UiStyle.Red(), 0.35), 50.0, 96.0, w - 100.0, 2.0);
    }
    let techCaption = UiStyle.Caption(panel, tech, 0.6);
    techCaption.SetHorizontalAlignment(textHorizontalAlignment.Right);
    CCStyle.Place(techCaption, w - 520.0, 10.0, 480.0, 24.0);
    let link = "NC.NET  0x" + IntToString(RandRange(1000, 10000)) + "  SECURE LINK";
    CCStyle.Place(UiStyle.Caption(panel, link, 0.5), 50.0, h - 36.0, 700.0, 24.0);
    return panel;
  }

  // The key icon of the game's choice prompts, size x size, its letter centred.
  public static func Key(parent: ref<inkCompoundWidget>, key: String, x: Float, y: Float, size: Float) -> ref<inkCanvas> {
    let box = UiStyle.Canvas(parent, x, y, size, size);
    CCStyle.Cell(box, n"cell_bg", UiStyle.Ink(), 0.7);
    CCStyle.Cell(box, n"cell_fg", UiStyle.Cyan(), 0.9);
    let letter = UiStyle.Text(box, key, RoundF(0.55 * size), UiStyle.Cyan(), n"Semi-Bold");
    letter.SetHorizontalAlignment(textHorizontalAlignment.Center);
    CCStyle.Place(letter, 0.0, 0.0, size, size);
    return box;
  }

  public static func Canvas(parent: ref<inkCompoundWidget>, x: Float, y: Float, w: Float, h: Float) -> ref<inkCanvas> {
    let canvas = new inkCanvas();
    CCStyle.Place(canvas, x, y, w, h);
    canvas.Reparent(parent);
    return canvas;
  }

  // A small "tech" caption on a panel's edge.
  private static func Caption(panel: ref<inkCanvas>, text: String, opacity: Float) -> ref<inkText> {
    let caption = UiStyle.Text(panel, text, 18, UiStyle.Red(), n"Medium");
    caption.SetOpacity(opacity);
    return caption;
  }
}
