module Vantorel.World

import Vantorel.Characters.CCStyle

// The world-map frame's colours, texts and measures, in the 3840 x 2160 ink space.
public abstract class MapUi {
  public static func Cream() -> HDRColor {
    return new HDRColor(0.937, 0.914, 0.863, 1.0);
  }
  public static func Dark() -> HDRColor {
    return new HDRColor(0.09, 0.094, 0.106, 1.0);
  }
  public static func Tile() -> HDRColor {
    return new HDRColor(0.055, 0.063, 0.078, 1.0);
  }
  public static func TextColor() -> HDRColor {
    return new HDRColor(0.953, 0.945, 0.925, 1.0);
  }
  public static func Soft() -> HDRColor {
    return new HDRColor(0.851, 0.839, 0.812, 1.0);
  }
  public static func Muted() -> HDRColor {
    return new HDRColor(0.725, 0.714, 0.682, 1.0);
  }
  public static func Yellow() -> HDRColor {
    return new HDRColor(0.988, 0.933, 0.039, 1.0);
  }
  public static func Cyan() -> HDRColor {
    return new HDRColor(0.368627, 0.964706, 1.0, 1.0);
  }
  public static func White() -> HDRColor {
    return new HDRColor(1.0, 1.0, 1.0, 1.0);
  }

  public static func Text(parent: ref<inkCompoundWidget>, text: String, size: Int32, color: HDRColor, x: Float, y: Float, w: Float, h: Float) -> ref<inkText> {
    let widget = CCStyle.Text(parent, text, size, color, n"Medium");
    CCStyle.Place(widget, x, y, w, h);
    return widget;
  }

  public static func Rect(parent: ref<inkCompoundWidget>, color: HDRColor, opacity: Float, x: Float, y: Float, w: Float, h: Float) -> ref<inkRectangle> {
    let rect = CCStyle.Rect(parent, color, opacity);
    CCStyle.Place(rect, x, y, w, h);
    return rect;
  }

  public static func Canvas(parent: ref<inkCompoundWidget>, name: CName, x: Float, y: Float, w: Float, h: Float) -> ref<inkCanvas> {
    let canvas = new inkCanvas();
    canvas.SetName(name);
    CCStyle.Place(canvas, x, y, w, h);
    canvas.Reparent(parent);
    return canvas;
  }

  // From 1000 m as kilometres with one decimal, else whole metres.
  public static func Distance(metres: Float) -> String {
    if metres >= 1000.0 {
      return FloatToStringPrec(metres / 1000.0, 1) + " км";
    }
    return IntToString(RoundF(metres)) + " м";
  }

  // The first `count` characters: texts are UTF-8 bytes here, and a cut by bytes would split a
  // Cyrillic letter.
  public static func Cut(text: String, count: Int32) -> String {
    let length = StrLen(text);
    let characters = 0;
    let i = 0;
    while i < length {
      if !MapUi.IsContinuation(StrMid(text, i, 1)) {
        if characters == count {
          return StrLeft(text, i);
        }
        characters += 1;
      }
      i += 1;
    }
    return text;
  }

  public static func Characters(text: String) -> Int32 {
    let length = StrLen(text);
    let characters = 0;
    let i = 0;
    while i < length {
      if !MapUi.IsContinuation(StrMid(text, i, 1)) {
        characters += 1;
      }
      i += 1;
    }
    return characters;
  }

  // A byte 0x80 to 0xBF: the second bytes of U+0400 to U+043F are exactly these.
  private static func IsContinuation(byte: String) -> Bool {
    let table = "ЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмноп";
    return StrFindFirst(table, byte) >= 0 && !Equals(byte, StrLeft(table, 1));
  }
}
