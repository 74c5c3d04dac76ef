module Vantorel.Inventory

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle

// One cell of the ink menu: a grid cell, a worn slot or a quick slot, with the stack it shows.
public class VantorelInventoryCell extends IScriptable {
  public let zone: String;
  public let index: Int32;
  // A worn slot's equipment key ("Head:0").
  public let key: String;
  public let root: ref<inkCanvas>;
  public let frame: ref<inkImage>;
  public let strip: ref<inkRectangle>;
  public let icon: ref<inkImage>;
  public let count: ref<inkText>;
  public let item: ref<VantorelUiItem>;
  // Input events seen since its icon loaded; -1 while no icon waits to be measured.
  public let iconEvents: Int32;
  private let x: Float;
  private let y: Float;
  private let w: Float;
  private let h: Float;
  private let iconTdb: String;

  public static func Create(parent: ref<inkCompoundWidget>, zone: String, index: Int32, key: String, x: Float, y: Float, w: Float, h: Float) -> ref<VantorelInventoryCell> {
    let cell = new VantorelInventoryCell();
    cell.zone = zone;
    cell.index = index;
    cell.key = key;
    cell.x = x;
    cell.y = y;
    cell.w = w;
    cell.h = h;
    cell.iconEvents = -1;
    cell.root = UiStyle.Canvas(parent, x, y, w, h);
    cell.root.SetName(StringToName(Equals(zone, "body") ? "slot_" + key : zone + IntToString(index)));
    CCStyle.Cell(cell.root, n"cell_bg", UiStyle.Ink(), 0.6);
    cell.frame = CCStyle.Cell(cell.root, n"cell_fg", UiStyle.Red(), 0.35);
    cell.strip = CCStyle.Rect(cell.root, UiStyle.Grey(), 0.9);
    CCStyle.Place(cell.strip, 4.0, h - 10.0, w - 8.0, 6.0);
    cell.icon = new inkImage();
    cell.icon.SetName(n"icon");
    cell.icon.Reparent(cell.root);
    cell.count = UiStyle.Plain(cell.root, "", 30, UiStyle.Cyan());
    cell.count.SetName(n"count");
    cell.count.SetHorizontalAlignment(textHorizontalAlignment.Right);
    CCStyle.Place(cell.count, 8.0, h - 50.0, w - 16.0, 36.0);
    cell.Show(null);
    return cell;
  }

  // A caption over the cell ("Голова", "1").
  public func Caption(text: String, size: Int32) {
    let caption = UiStyle.Text(this.root, text, size, UiStyle.Red(), n"Medium");
    CCStyle.Place(caption, 10.0, 4.0, this.w - 20.0, Cast<Float>(size) + 6.0);
  }

  public func Contains(point: Vector2) -> Bool {
    return point.X >= this.x && point.X < this.x + this.w && point.Y >= this.y && point.Y < this.y + this.h;
  }

  public func IsFilled() -> Bool {
    return IsDefined(this.item);
  }

  // The stack, or an empty cell; true when the item changed, so that its icon is asked for anew.
  public func Show(item: ref<VantorelUiItem>) -> Bool {
    this.item = item;
    let filled = IsDefined(item);
    this.frame.SetTintColor(UiStyle.Red());
    this.frame.SetOpacity(filled ? 0.8 : 0.35);
    this.strip.SetVisible(filled);
    this.count.SetText(filled && item.qty > 1 ? IntToString(item.qty) : "");
    if !filled {
      this.iconTdb = "";
      this.iconEvents = -1;
      this.icon.SetVisible(false);
      return false;
    }
    this.strip.SetTintColor(VantorelInventoryCell.StripColor(item.tdb));
    if Equals(this.iconTdb, item.tdb) {
      return false;
    }
    this.iconTdb = item.tdb;
    this.iconEvents = -1;
    this.icon.SetVisible(false);
    return true;
  }

  // Weapons orange, clothing blue, consumables green, the rest grey.
  public static func StripColor(tdb: String) -> HDRColor {
    let category = VantorelInventoryRules.Category(tdb);
    if Equals(category, n"Weapon") {
      return new HDRColor(1.0, 0.55, 0.15, 1.0);
    }
    if Equals(category, n"Clothing") {
      return new HDRColor(0.3, 0.6, 1.0, 1.0);
    }
    if Equals(category, n"Consumable") {
      return new HDRColor(0.35, 0.9, 0.45, 1.0);
    }
    return UiStyle.Grey();
  }

  // Green for a target the held stack may go to, red for one it may not.
  public func Tint(allowed: Bool) {
    this.frame.SetTintColor(allowed ? new HDRColor(0.35, 0.9, 0.45, 1.0) : UiStyle.Red());
    this.frame.SetOpacity(allowed ? 1.0 : 0.8);
  }

  public func Untint() {
    this.frame.SetTintColor(UiStyle.Red());
    this.frame.SetOpacity(this.IsFilled() ? 0.8 : 0.35);
  }

  // The icon within the cell's inner square, its sides in their own ratio; square without a size.
  public func FitIcon(measured: Vector2) {
    let box = MinF(this.w, this.h) - 24.0;
    let width = box;
    let height = box;
    if measured.X > 0.0 && measured.Y > 0.0 {
      let scale = MinF(box / measured.X, box / measured.Y);
      width = measured.X * scale;
      height = measured.Y * scale;
    }
    CCStyle.Place(this.icon, (this.w - width) / 2.0, (this.h - height) / 2.0, width, height);
    this.icon.SetVisible(true);
    this.iconEvents = -1;
  }
}
