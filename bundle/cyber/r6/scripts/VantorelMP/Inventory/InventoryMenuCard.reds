module Vantorel.Inventory

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle

// The item card of the ink menu: what the stack is and the buttons of its kind.
public class VantorelInventoryCard extends IScriptable {
  public let root: ref<inkCanvas>;
  private let menu: wref<VantorelInventoryMenu>;
  private let name: ref<inkText>;
  private let kind: ref<inkText>;
  private let weight: ref<inkText>;
  private let description: ref<inkText>;
  private let buttons: ref<inkCanvas>;
  private let item: ref<VantorelUiItem>;
  private let fromContainer: Bool;
  private let actions: array<ref<VantorelCardButton>>;

  public static func Create(parent: ref<inkCompoundWidget>, menu: ref<VantorelInventoryMenu>) -> ref<VantorelInventoryCard> {
    let card = new VantorelInventoryCard();
    card.menu = menu;
    card.root = UiStyle.Panel(parent, 2900.0, 600.0, 760.0, 780.0, "", "ITEM DATA");
    card.root.SetName(n"card");
    card.name = card.Line(n"cardname", 50.0, 40.0, 80.0, 52);
    card.kind = card.Line(n"cardtype", 50.0, 130.0, 50.0, 36);
    card.weight = card.Line(n"cardweight", 50.0, 190.0, 50.0, 36);
    card.description = card.Line(n"carddesc", 50.0, 250.0, 200.0, 32);
    card.description.SetWrapping(true, 660.0);
    card.buttons = UiStyle.Canvas(card.root, 50.0, 470.0, 660.0, 290.0);
    card.buttons.SetName(n"cardbuttons");
    card.root.SetVisible(false);
    return card;
  }

  private func Line(name: CName, x: Float, y: Float, h: Float, size: Int32) -> ref<inkText> {
    let text = UiStyle.Plain(this.root, "", size, UiStyle.Cyan());
    text.SetName(name);
    CCStyle.Place(text, x, y, 660.0, h);
    return text;
  }

  public func IsShown() -> Bool {
    return this.root.IsVisible();
  }

  // Whether the shown card covers the stage point (its buttons take their own clicks).
  public func Covers(point: Vector2) -> Bool {
    return this.IsShown() && point.X >= 2900.0 && point.X < 3660.0 && point.Y >= 600.0 && point.Y < 1380.0;
  }

  public func Hide() {
    this.root.SetVisible(false);
    this.item = null;
  }

  public func Show(item: ref<VantorelUiItem>, fromContainer: Bool) {
    this.item = item;
    this.fromContainer = fromContainer;
    let record = TDBID.Create(item.tdb);
    this.name.SetText(VantorelMenuText.Words(TweakDBInterface.GetString(TDBID.Append(record, ".displayName"), item.tdb), 70));
    this.kind.SetText(NameToString(TweakDBInterface.GetItemTypeName(record)));
    this.weight.SetText("Вес " + VantorelMenuText.Kg(item.kg) + " кг  ·  " + IntToString(item.qty) + " шт.");
    this.description.SetText(VantorelMenuText.Bytes(TweakDBInterface.GetString(TDBID.Append(record, ".localizedDescription"), ""), 260));
    this.Buttons();
    this.root.SetVisible(true);
  }

  // Container stacks are taken; own stacks used, worn, split, handed over or dropped.
  private func Buttons() {
    while this.buttons.GetNumChildren() > 0 {
      this.buttons.GetWidgetByIndex(0).Reparent(null);
    }
    ArrayClear(this.actions);
    let tdb = this.item.tdb;
    let worn = !Equals(this.item.slot, "");
    if this.fromContainer {
      this.Add(n"take", "Взять");
      this.Add(n"takehalf", "Взять половину");
      return;
    }
    if VantorelInventoryRules.IsConsumable(tdb) {
      this.Add(n"use", "Использовать");
    }
    if VantorelInventoryRules.IsWeapon(tdb) {
      this.Add(worn ? n"unequip" : n"equip", worn ? "Убрать из слота" : "Экипировать");
    } else if VantorelInventoryRules.IsClothing(tdb) || VantorelInventoryRules.IsBackpack(tdb) {
      this.Add(worn ? n"unequip" : n"equip", worn ? "Снять" : "Надеть");
    }
    this.Add(n"split", "Разделить");
    this.Add(n"give", "Передать");
    this.Add(n"drop", "Выбросить");
  }

  private func Add(name: CName, text: String) {
    let count = this.buttons.GetNumChildren();
    let button = CCStyle.Button(this.buttons, name, text, 320.0);
    button.GetRootWidget().SetMargin(new inkMargin(Cast<Float>(count % 2) * 340.0, Cast<Float>(count / 2) * 90.0, 0.0, 0.0));
    let action = VantorelCardButton.Create(this, name);
    button.RegisterToCallback(n"OnRelease", action, n"OnClick");
    ArrayPush(this.actions, action);
  }

  // The action of a button by its name; the menu sends it.
  public func Press(action: CName) {
    let menu = this.menu;
    if IsDefined(menu) && IsDefined(this.item) {
      menu.CardAction(this.item, action);
    }
  }
}

// One button of the card: its click names its action.
public class VantorelCardButton extends IScriptable {
  private let card: wref<VantorelInventoryCard>;
  private let action: CName;

  public static func Create(card: ref<VantorelInventoryCard>, action: CName) -> ref<VantorelCardButton> {
    let button = new VantorelCardButton();
    button.card = card;
    button.action = action;
    return button;
  }

  protected cb func OnClick(evt: ref<inkPointerEvent>) -> Bool {
    let card = this.card;
    if IsDefined(card) {
      card.Press(this.action);
    }
    return true;
  }
}
