module Vantorel.Characters

// One choice of the creation form (a body or an origin): a card that is chosen, hovered or
// dimmed, and that hands its clicks to the form.
public class VantorelChoiceCard extends IScriptable {
  public let root: ref<inkCanvas>;
  public let frame: ref<inkImage>;
  public let fill: ref<inkImage>;
  public let title: ref<inkText>;
  // "body" or "origin".
  private let kind: String;
  private let value: String;
  private let hovered: Bool;
  private let chosen: Bool;
  private let form: wref<VantorelCharacterForm>;

  // The card named "prefix_value", its title along the bottom for a card with an icon.
  public static func Create(parent: ref<inkCompoundWidget>, form: ref<VantorelCharacterForm>, prefix: String, value: String, text: String,
    x: Float, y: Float, width: Float, height: Float) -> ref<VantorelChoiceCard> {
    let card = new VantorelChoiceCard();
    card.form = form;
    card.kind = prefix;
    card.value = value;
    card.root = new inkCanvas();
    card.root.SetName(StringToName(prefix + "_" + value));
    card.root.SetInteractive(true);
    card.root.Reparent(parent);
    CCStyle.Place(card.root, x, y, width, height);
    card.fill = CCStyle.Cell(card.root, n"cell_bg", CCStyle.Red(), 0.0);
    card.frame = CCStyle.Cell(card.root, n"cell_fg", CCStyle.Red(), 1.0);
    card.title = CCStyle.Text(card.root, text, 40, CCStyle.White(), n"Medium");
    CCStyle.Place(card.title, 24.0, height - 90.0, width - 48.0, 80.0);
    card.title.SetWrapping(true, width - 48.0);
    card.root.RegisterToCallback(n"OnRelease", card, n"OnClick");
    card.root.RegisterToCallback(n"OnHoverOver", card, n"OnHoverOver");
    card.root.RegisterToCallback(n"OnHoverOut", card, n"OnHoverOut");
    return card;
  }

  // The origin's icon above the title.
  public func AddIcon(atlas: ResRef, part: CName) {
    let icon = new inkImage();
    icon.SetAtlasResource(atlas);
    icon.SetTexturePart(part);
    icon.Reparent(this.root);
    CCStyle.Place(icon, 22.0, 20.0, 256.0, 160.0);
  }

  public func GetKind() -> String {
    return this.kind;
  }

  public func GetValue() -> String {
    return this.value;
  }

  public func SetChosen(chosen: Bool) {
    this.chosen = chosen;
    this.Paint();
  }

  // Chosen: a red fill and a yellow frame and title; hovered: a red frame and a white title;
  // the others dimmed.
  private func Paint() {
    this.fill.SetOpacity(this.chosen ? 0.35 : 0.0);
    this.frame.SetTintColor(this.chosen ? CCStyle.Yellow() : CCStyle.Red());
    this.title.SetTintColor(this.chosen ? CCStyle.Yellow() : CCStyle.White());
    this.root.SetOpacity(this.chosen || this.hovered ? 1.0 : 0.75);
  }

  protected cb func OnHoverOver(evt: ref<inkPointerEvent>) -> Bool {
    this.hovered = true;
    this.Paint();
    return false;
  }

  protected cb func OnHoverOut(evt: ref<inkPointerEvent>) -> Bool {
    this.hovered = false;
    this.Paint();
    return false;
  }

  protected cb func OnClick(evt: ref<inkPointerEvent>) -> Bool {
    let form = this.form;
    if IsDefined(form) {
      form.Choose(this);
    }
    return true;
  }
}
