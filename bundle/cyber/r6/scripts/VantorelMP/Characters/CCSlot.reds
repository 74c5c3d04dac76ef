module Vantorel.Characters

// The widgets of one character card of the list, and its clicks.
public class CCSlot extends IScriptable {
  public let root: ref<inkCanvas>;
  public let frame: ref<inkImage>;
  public let fill: ref<inkImage>;
  public let index: ref<inkText>;
  public let title: ref<inkText>;
  public let line1: ref<inkText>;
  public let line2: ref<inkText>;
  private let slot: Int32;
  private let list: wref<VantorelCharacterList>;

  // The card 1320x240 at (160, y), named "slot" and its index.
  public static func Create(parent: ref<inkCompoundWidget>, list: ref<VantorelCharacterList>, slot: Int32, y: Float) -> ref<CCSlot> {
    let card = new CCSlot();
    card.slot = slot;
    card.list = list;
    card.root = new inkCanvas();
    card.root.SetName(StringToName("slot" + IntToString(slot)));
    card.root.SetInteractive(true);
    card.root.Reparent(parent);
    CCStyle.Place(card.root, 160.0, y, 1320.0, 240.0);
    card.fill = CCStyle.Cell(card.root, n"cell_bg", CCStyle.Ink(), 0.8);
    card.frame = CCStyle.Cell(card.root, n"cell_fg", CCStyle.Red(), 1.0);
    card.index = CCStyle.Text(card.root, "0" + IntToString(slot + 1), 72, CCStyle.Red(), n"Semi-Bold");
    CCStyle.Place(card.index, 40.0, 40.0, 140.0, 160.0);
    card.title = CCStyle.Text(card.root, "", 64, CCStyle.White(), n"Semi-Bold");
    CCStyle.Place(card.title, 220.0, 30.0, 1060.0, 80.0);
    card.line1 = CCStyle.Text(card.root, "", 40, CCStyle.Grey(), n"Medium");
    CCStyle.Place(card.line1, 220.0, 115.0, 1060.0, 50.0);
    card.line2 = CCStyle.Text(card.root, "", 40, CCStyle.Grey(), n"Medium");
    CCStyle.Place(card.line2, 220.0, 170.0, 1060.0, 50.0);
    card.root.RegisterToCallback(n"OnRelease", card, n"OnClick");
    return card;
  }

  public func ShowCharacter(character: ref<VantorelCharacter>) {
    this.title.SetText(character.FullName());
    let body = character.IsFemale() ? "Женское тело" : "Мужское тело";
    let look = Equals(character.appearance, "") ? "базовая" : "своя";
    this.line1.SetText(body + "   Внешность: " + look);
    this.line2.SetText("ID " + character.PublicIdText() + "   " + VantorelOrigins.Title(character.origin));
  }

  public func ShowEmpty() {
    this.title.SetText("Пустой слот");
    this.line1.SetText("Нажмите, чтобы создать персонажа");
    this.line2.SetText("");
  }

  // The chosen card is cyan; the others white with a red frame and index.
  public func Paint(chosen: Bool) {
    let accent = chosen ? CCStyle.Cyan() : CCStyle.Red();
    this.frame.SetTintColor(accent);
    this.index.SetTintColor(accent);
    this.title.SetTintColor(chosen ? CCStyle.Cyan() : CCStyle.White());
  }

  protected cb func OnClick(evt: ref<inkPointerEvent>) -> Bool {
    let list = this.list;
    if IsDefined(list) {
      list.Pick(this.slot);
    }
    return true;
  }
}
