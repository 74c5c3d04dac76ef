module Vantorel.Jobs

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle

// A key hint in the game's own style: a row anchored 120 from the right edge holding a note,
// the key in its box and the label. Active hints are cyan, inactive ones grey.
public class VantorelInputHint {
  private let row: ref<inkHorizontalPanel>;
  private let note: ref<inkText>;
  private let box: ref<inkCanvas>;
  private let keyText: ref<inkText>;
  private let label: ref<inkText>;
  private let active: Bool;

  public static func Create(parent: ref<inkCompoundWidget>, name: CName, y: Float, key: String, label: String) -> ref<VantorelInputHint> {
    let hint = new VantorelInputHint();
    let row = new inkHorizontalPanel();
    row.SetName(name);
    row.SetAnchor(inkEAnchor.TopRight);
    row.SetAnchorPoint(new Vector2(1.0, 0.0));
    row.SetMargin(new inkMargin(0.0, y, 120.0, 0.0));
    row.SetFitToContent(true);
    row.Reparent(parent);
    hint.row = row;
    hint.note = CCStyle.Text(row, "", 32, UiStyle.Cyan(), n"Medium");
    hint.note.SetName(n"note");
    hint.note.SetOpacity(0.75);
    hint.note.SetMargin(new inkMargin(0.0, 0.0, 24.0, 0.0));
    hint.note.SetVisible(false);
    let width = 56.0 + 22.0 * Cast<Float>(StrLen(key) - 1);
    hint.box = new inkCanvas();
    hint.box.SetName(n"key");
    hint.box.SetSize(new Vector2(width, 56.0));
    hint.box.Reparent(row);
    CCStyle.Cell(hint.box, n"cell_fg", UiStyle.Cyan(), 0.9);
    hint.keyText = CCStyle.Text(hint.box, key, 26, UiStyle.Cyan(), n"Semi-Bold");
    hint.keyText.SetHorizontalAlignment(textHorizontalAlignment.Center);
    CCStyle.Place(hint.keyText, 0.0, 0.0, width, 56.0);
    hint.label = CCStyle.Text(row, label, 40, UiStyle.Cyan(), n"Medium");
    hint.label.SetName(n"label");
    hint.label.SetMargin(new inkMargin(20.0, 0.0, 0.0, 0.0));
    hint.active = true;
    return hint;
  }

  public func SetActive(active: Bool) {
    this.active = active;
    let color = active ? UiStyle.Cyan() : UiStyle.Grey();
    this.box.SetTintColor(color);
    this.keyText.SetTintColor(color);
    this.label.SetTintColor(color);
  }

  public func IsActive() -> Bool {
    return this.active;
  }

  // Hidden while empty.
  public func SetNote(text: String) {
    this.note.SetText(text);
    this.note.SetVisible(StrLen(text) > 0);
  }

  public func SetVisible(visible: Bool) {
    this.row.SetVisible(visible);
  }
}
