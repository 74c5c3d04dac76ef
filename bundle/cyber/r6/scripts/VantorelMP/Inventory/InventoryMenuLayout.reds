module Vantorel.Inventory

import Vantorel.Characters.CCStyle
import Vantorel.Rp.UiStyle

// The fixed widgets of the ink menu on its 4K stage, their texts from the server's state, and
// the cells it hands to the menu.
public class VantorelInventoryMenuLayout extends IScriptable {
  public let status: ref<inkText>;
  private let menu: wref<VantorelInventoryMenu>;
  private let who: ref<inkText>;
  private let cash: ref<inkText>;
  private let pocketsWeight: ref<inkText>;
  private let pocketsBar: ref<inkRectangle>;
  private let backpackWeight: ref<inkText>;
  private let backpackBar: ref<inkRectangle>;
  private let contTitle: ref<inkText>;
  private let contSubtitle: ref<inkText>;
  private let contWeight: ref<inkText>;
  private let totalWeight: ref<inkText>;
  private let heldBar: ref<inkText>;
  private let heldIcon: ref<inkImage>;
  private let tabs: array<ref<VantorelMenuTab>>;

  public static func Build(root: ref<inkCompoundWidget>, menu: ref<VantorelInventoryMenu>) -> ref<VantorelInventoryMenuLayout> {
    let layout = new VantorelInventoryMenuLayout();
    layout.menu = menu;
    CCStyle.Place(CCStyle.Rect(root, UiStyle.Ink(), 0.45), 0.0, 0.0, 3840.0, 2160.0);
    CCStyle.Place(UiStyle.Text(root, "Инвентарь", 120, UiStyle.Red(), n"Semi-Bold"), 120.0, 60.0, 1400.0, 140.0);
    layout.who = layout.Named(UiStyle.Text(root, "", 36, UiStyle.Cyan(), n"Medium"), n"who", 120.0, 200.0, 1800.0, 50.0);
    let cashBox = UiStyle.Panel(root, 3200.0, 80.0, 520.0, 160.0, "", "");
    CCStyle.Place(UiStyle.Text(cashBox, "Наличные", 32, UiStyle.Red(), n"Medium"), 40.0, 20.0, 440.0, 40.0);
    layout.cash = layout.Named(UiStyle.Plain(cashBox, "", 56, UiStyle.Yellow()), n"cash", 40.0, 66.0, 440.0, 64.0);
    layout.BuildBag(root, menu);
    layout.BuildBody(root, menu);
    layout.BuildContainer(root, menu);
    layout.BuildQuick(root, menu);
    layout.totalWeight = layout.Named(UiStyle.Text(root, "", 40, UiStyle.Cyan(), n"Medium"), n"totalweight", 120.0, 1880.0, 1100.0, 50.0);
    let hint = "ЛКМ: взять и положить  ·  ПКМ: действия  ·  Shift+клик: разделить  ·  I или Esc: закрыть";
    layout.Named(UiStyle.Plain(root, hint, 32, UiStyle.Grey()), n"hint", 120.0, 2070.0, 3600.0, 44.0);
    layout.status = layout.Named(UiStyle.Plain(root, "", 40, UiStyle.Yellow()), n"status", 120.0, 2010.0, 3600.0, 50.0);
    layout.heldBar = layout.Named(UiStyle.Plain(root, "", 40, UiStyle.Yellow()), n"heldbar", 1344.0, 1790.0, 1800.0, 50.0);
    layout.heldIcon = new inkImage();
    layout.heldIcon.SetName(n"heldicon");
    layout.heldIcon.Reparent(root);
    CCStyle.Place(layout.heldIcon, 0.0, 0.0, 100.0, 100.0);
    layout.ShowHeld(null, new Vector2(0.0, 0.0));
    return layout;
  }

  private func Named(text: ref<inkText>, name: CName, x: Float, y: Float, w: Float, h: Float) -> ref<inkText> {
    text.SetName(name);
    CCStyle.Place(text, x, y, w, h);
    return text;
  }

  private func Bar(parent: ref<inkCompoundWidget>, y: Float) -> ref<inkRectangle> {
    CCStyle.Place(CCStyle.Rect(parent, UiStyle.DarkRed(), 0.8), 41.0, y, 868.0, 8.0);
    let bar = CCStyle.Rect(parent, UiStyle.Red(), 1.0);
    CCStyle.Place(bar, 41.0, y, 0.0, 8.0);
    return bar;
  }

  // "Мой инвентарь": the pockets' 7x2 and the backpack's 7x7 cells of 124 px, each with its weight.
  private func BuildBag(root: ref<inkCompoundWidget>, menu: ref<VantorelInventoryMenu>) {
    let panel = UiStyle.Panel(root, 120.0, 280.0, 950.0, 1520.0, "Мой инвентарь", "PERSONAL STORAGE");
    CCStyle.Place(UiStyle.Text(panel, "Карманы", 36, UiStyle.Red(), n"Medium"), 41.0, 120.0, 400.0, 44.0);
    this.pocketsWeight = this.Named(UiStyle.Plain(panel, "", 32, UiStyle.Cyan()), n"pocketsweight", 441.0, 120.0, 468.0, 44.0);
    this.pocketsWeight.SetHorizontalAlignment(textHorizontalAlignment.Right);
    this.pocketsBar = this.Bar(panel, 172.0);
    this.Grid(menu, "pockets", 7, 2, 161.0, 480.0);
    CCStyle.Place(UiStyle.Text(panel, "Рюкзак", 36, UiStyle.Red(), n"Medium"), 41.0, 470.0, 400.0, 44.0);
    this.backpackWeight = this.Named(UiStyle.Plain(panel, "", 32, UiStyle.Cyan()), n"backpackweight", 441.0, 470.0, 468.0, 44.0);
    this.backpackWeight.SetHorizontalAlignment(textHorizontalAlignment.Right);
    this.backpackBar = this.Bar(panel, 522.0);
    this.Grid(menu, "backpack", 7, 7, 161.0, 830.0);
  }

  private func Grid(menu: ref<VantorelInventoryMenu>, zone: String, columns: Int32, rows: Int32, x: Float, y: Float) {
    let root = menu.GetRootCompoundWidget();
    let i = 0;
    while i < columns * rows {
      let column = Cast<Float>(i % columns);
      let row = Cast<Float>(i / columns);
      menu.AddCell(VantorelInventoryCell.Create(root, zone, i, "", x + 124.0 * column, y + 124.0 * row, 124.0, 124.0));
      i += 1;
    }
  }

  // The ten worn slots on both sides of the figure, and the zone over the figure.
  private func BuildBody(root: ref<inkCompoundWidget>, menu: ref<VantorelInventoryMenu>) {
    let left = ["Голова", "Очки / маска", "Верх", "Броня / жилет", "Рюкзак"];
    let leftKeys = ["Head:0", "Face:0", "OuterChest:0", "Vest:0", "Backpack:0"];
    let right = ["Футболка", "Часы", "Сумка", "Низ", "Обувь"];
    let rightKeys = ["InnerChest:0", "Accessory:0", "Bag:0", "Legs:0", "Feet:0"];
    let i = 0;
    while i < 5 {
      let y = 380.0 + 256.0 * Cast<Float>(i);
      this.BodySlot(root, menu, i, leftKeys[i], left[i], 1130.0, y);
      this.BodySlot(root, menu, i + 5, rightKeys[i], right[i], 2516.0, y);
      i += 1;
    }
    let zone = UiStyle.Canvas(root, 1386.0, 300.0, 1070.0, 1320.0);
    zone.SetName(n"turnzone");
  }

  private func BodySlot(root: ref<inkCompoundWidget>, menu: ref<VantorelInventoryMenu>, index: Int32, key: String, caption: String, x: Float, y: Float) {
    let cell = VantorelInventoryCell.Create(root, "body", index, key, x, y, 196.0, 160.0);
    cell.Caption(caption, 24);
    menu.AddCell(cell);
  }

  // The second container: its title, tabs, subtitle, weight and 7x9 cells.
  private func BuildContainer(root: ref<inkCompoundWidget>, menu: ref<VantorelInventoryMenu>) {
    let panel = UiStyle.Panel(root, 2772.0, 280.0, 950.0, 1520.0, "", "NEARBY STORAGE");
    this.contTitle = this.Named(UiStyle.Text(panel, "", 44, UiStyle.Red(), n"Semi-Bold"), n"conttitle", 50.0, 28.0, 850.0, 56.0);
    let tabs = ["ground", "trunk", "stash", "player"];
    let names = ["Земля", "Багажник", "Шкаф", "Игрок"];
    let i = 0;
    while i < 4 {
      ArrayPush(this.tabs, VantorelMenuTab.Create(panel, menu, tabs[i], names[i], 41.0 + 218.0 * Cast<Float>(i)));
      i += 1;
    }
    this.contSubtitle = this.Named(UiStyle.Plain(panel, "", 32, UiStyle.Cyan()), n"contsubtitle", 41.0, 210.0, 868.0, 44.0);
    this.contWeight = this.Named(UiStyle.Plain(panel, "", 32, UiStyle.Cyan()), n"contweight", 41.0, 260.0, 868.0, 44.0);
    this.Grid(menu, "cont", 7, 9, 2813.0, 620.0);
  }

  // "Быстрые слоты": five cells numbered 1 to 5.
  private func BuildQuick(root: ref<inkCompoundWidget>, menu: ref<VantorelInventoryMenu>) {
    CCStyle.Place(UiStyle.Text(root, "Быстрые слоты", 36, UiStyle.Red(), n"Medium"), 1344.0, 1810.0, 1200.0, 44.0);
    let i = 0;
    while i < 5 {
      let cell = VantorelInventoryCell.Create(root, "quick", i, "", 1344.0 + 236.0 * Cast<Float>(i), 1860.0, 210.0, 150.0);
      cell.Caption(IntToString(i + 1), 32);
      menu.AddCell(cell);
      i += 1;
    }
  }

  public func Refresh(system: ref<VantorelServerInventory>, tab: String) {
    this.who.SetText(system.CharacterLine());
    this.cash.SetText("€$ " + VantorelMenuText.Grouped(Cast<Int32>(system.GetCash())));
    this.pocketsWeight.SetText(VantorelMenuText.Kg(system.pocketsKg) + " / " + VantorelMenuText.Kg(system.pocketsMax) + " кг");
    VantorelInventoryMenuLayout.Fill(this.pocketsBar, system.pocketsKg, system.pocketsMax);
    let backpack = system.backpackMax > 0.0;
    this.backpackWeight.SetText(backpack ? VantorelMenuText.Kg(system.backpackKg) + " / " + VantorelMenuText.Kg(system.backpackMax) + " кг" : "нет рюкзака");
    VantorelInventoryMenuLayout.Fill(this.backpackBar, system.backpackKg, system.backpackMax);
    let title = VantorelInventoryMenuLayout.TabTitle(tab);
    this.contTitle.SetText(title);
    let subtitle = Equals(tab, "ground") ? "Предметы рядом, до 2 м" : system.contTitle;
    this.contSubtitle.SetText(system.contReadOnly && !Equals(tab, "ground") ? subtitle + "  ·  только изъятие" : subtitle);
    this.contWeight.SetText(VantorelMenuText.Kg(system.contKg) + " / " + VantorelMenuText.Kg(system.contMax) + " кг");
    this.totalWeight.SetText("Вес персонажа " + VantorelMenuText.Kg(system.totalKg) + " / " + VantorelMenuText.Kg(system.carryKg) + " кг");
    for button in this.tabs {
      button.Paint(tab);
    }
  }

  public static func TabTitle(tab: String) -> String {
    switch tab {
      case "trunk": return "Багажник";
      case "stash": return "Шкаф";
      case "player": return "Игрок";
      default: return "Земля";
    }
  }

  private static func Fill(bar: ref<inkRectangle>, kg: Float, max: Float) {
    let share = max > 0.0 ? ClampF(kg / max, 0.0, 1.0) : 0.0;
    bar.SetSize(new Vector2(868.0 * share, 8.0));
  }

  // The stack on the pointer: its bar and its icon at the pointer; none hides both.
  public func ShowHeld(item: ref<VantorelUiItem>, point: Vector2) {
    let held = IsDefined(item);
    this.heldBar.SetVisible(held);
    this.heldIcon.SetVisible(held);
    if held {
      let name = TweakDBInterface.GetString(TDBID.Append(TDBID.Create(item.tdb), ".displayName"), item.tdb);
      this.heldBar.SetText(name + "  x" + IntToString(item.qty) + "  ·  выберите ячейку или слот");
      this.FollowPointer(point);
    }
  }

  public func FollowPointer(point: Vector2) {
    this.heldIcon.SetMargin(new inkMargin(point.X + 16.0, point.Y + 16.0, 0.0, 0.0));
  }
}

// One container tab button: its click opens that tab on the server.
public class VantorelMenuTab extends IScriptable {
  private let menu: wref<VantorelInventoryMenu>;
  private let tab: String;
  private let button: ref<SimpleButton>;

  public static func Create(parent: ref<inkCompoundWidget>, menu: ref<VantorelInventoryMenu>, tab: String, text: String, x: Float) -> ref<VantorelMenuTab> {
    let item = new VantorelMenuTab();
    item.menu = menu;
    item.tab = tab;
    item.button = CCStyle.Button(parent, StringToName("tab_" + tab), text, 200.0);
    item.button.GetRootWidget().SetMargin(new inkMargin(x, 110.0, 0.0, 0.0));
    item.button.RegisterToCallback(n"OnRelease", item, n"OnClick");
    return item;
  }

  public func Paint(current: String) {
    this.button.GetRootWidget().SetOpacity(Equals(current, this.tab) ? 1.0 : 0.6);
  }

  protected cb func OnClick(evt: ref<inkPointerEvent>) -> Bool {
    let menu = this.menu;
    if IsDefined(menu) {
      menu.OpenTab(this.tab);
    }
    return true;
  }
}
