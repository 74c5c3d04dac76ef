module Vantorel.Rp

import Vantorel.Characters.CCStyle

// One line of a game list menu: a dark red fill and a yellow marker that show only while the row
// is selected, and its label.
public class UiListRow {
  public let root: ref<inkCanvas>;
  public let fill: ref<inkImage>;
  public let marker: ref<inkRectangle>;
  public let label: ref<inkText>;

  public static func Create(parent: ref<inkCompoundWidget>, name: CName, text: String, width: Float) -> ref<UiListRow> {
    let row = new UiListRow();
    row.root = new inkCanvas();
    row.root.SetName(name);
    row.root.SetSize(new Vector2(width, 76.0));
    row.root.SetMargin(new inkMargin(0.0, 6.0, 0.0, 0.0));
    row.root.SetInteractive(true);
    row.root.Reparent(parent);
    row.fill = CCStyle.Cell(row.root, n"cell_bg", UiStyle.DarkRed(), 0.0);
    row.marker = CCStyle.Rect(row.root, UiStyle.Yellow(), 1.0);
    CCStyle.Place(row.marker, 0.0, 14.0, 6.0, 48.0);
    row.marker.SetVisible(false);
    row.label = UiStyle.Text(row.root, text, 40, UiStyle.Cyan(), n"Medium");
    CCStyle.Place(row.label, 34.0, 8.0, width - 50.0, 60.0);
    return row;
  }

  // Menus call this from their hover handlers, so that exactly the hovered row is selected.
  public func SetSelected(on: Bool) {
    this.marker.SetVisible(on);
    this.fill.SetOpacity(on ? 0.45 : 0.0);
    this.label.SetTintColor(on ? UiStyle.Yellow() : UiStyle.Cyan());
  }
}
