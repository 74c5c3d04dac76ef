module Vantorel.Vehicles

import Vantorel.Characters.CCStyle
import Vantorel.Jobs.VantorelMenuPopup
import Vantorel.Rp.UiStyle

// The ink dealer's popup on the 4K canvas: the stock panel at the left, the free middle that
// turns and zooms the car, and the model's sheet at the right.
public class VantorelDealerMenuPopup extends VantorelMenuPopup {
  private let menu: wref<VantorelDealerMenu>;
  private let wallet: ref<inkText>;
  private let stock: ref<inkCanvas>;
  private let sheet: ref<inkCanvas>;
  private let searchInput: ref<HubTextInput>;

  public static func Create(menu: ref<VantorelDealerMenu>) -> ref<VantorelDealerMenuPopup> {
    let popup = new VantorelDealerMenuPopup();
    popup.menu = menu;
    popup.Build();
    return popup;
  }

  public func Pick(action: String) {
    let menu = this.menu;
    if IsDefined(menu) {
      menu.Pick(action);
    }
  }

  protected func Closed() {
    let menu = this.menu;
    if IsDefined(menu) {
      menu.OnClosed();
    }
  }

  public func SearchText() -> String {
    return IsDefined(this.searchInput) ? this.searchInput.GetText() : "";
  }

  protected cb func OnTurnPress(evt: ref<inkPointerEvent>) -> Bool {
    let menu = this.menu;
    if evt.IsAction(n"click") && IsDefined(menu) {
      menu.StartTurning();
    }
    return true;
  }

  private func Build() {
    let root = this.GetRootCompoundWidget();
    CCStyle.Place(UiStyle.Text(root, "NC AUTO DEALER  ·  WESTBROOK SHOWROOM", 30, UiStyle.Red(), n"Semi-Bold"), 200.0, 90.0, 1600.0, 44.0);
    CCStyle.Place(UiStyle.Text(root, "Автосалон", 72, UiStyle.Cyan(), n"Semi-Bold"), 200.0, 150.0, 1200.0, 90.0);
    this.wallet = UiStyle.Plain(root, "", 40, UiStyle.Yellow());
    this.wallet.SetHorizontalAlignment(textHorizontalAlignment.Right);
    CCStyle.Place(this.wallet, 1840.0, 160.0, 1800.0, 60.0);
    let middle = UiStyle.Canvas(root, 1170.0, 260.0, 1500.0, 1700.0);
    middle.SetName(n"turnZone");
    CCStyle.Place(CCStyle.Rect(middle, UiStyle.Ink(), 0.01), 0.0, 0.0, 1500.0, 1700.0);
    middle.RegisterToCallback(n"OnPress", this, n"OnTurnPress");
    this.Refresh();
  }

  // Both panels drawn again as the menu has them now.
  public func Refresh() {
    let menu = this.menu;
    if !IsDefined(menu) {
      return;
    }
    let root = this.GetRootCompoundWidget();
    let cash: Int64;
    let bank: Int64;
    menu.Wallet(cash, bank);
    this.wallet.SetText("Наличные  €$ " + VantorelVehicleSystem.Money(cash) + "      Банк  €$ " + VantorelVehicleSystem.Money(bank));
    if IsDefined(this.stock) {
      root.RemoveChild(this.stock);
      root.RemoveChild(this.sheet);
    }
    ArrayClear(this.rows);
    this.ForgetInputs();
    this.stock = UiStyle.Panel(root, 200.0, 260.0, 880.0, 1780.0, "", "VEH-REG  STOCK");
    this.stock.SetName(n"stock");
    this.sheet = UiStyle.Panel(root, 3840.0 - 200.0 - 920.0, 260.0, 920.0, 1780.0, "", "SPEC SHEET");
    this.sheet.SetName(n"sheet");
    this.DrawStock(menu);
    this.DrawSheet(menu);
  }

  private func DrawStock(menu: ref<VantorelDealerMenu>) {
    let x = 50.0;
    for key in VantorelDealerCategories.Of(menu.Catalog()) {
      let active = StrLen(menu.search) == 0 && Equals(key, menu.category);
      let tab = this.AddButton(this.stock, "cat:" + key, VantorelDealerCategories.Name(key), x, 60.0, 190.0);
      if active {
        tab.GetRootWidget().SetTintColor(UiStyle.Yellow());
        CCStyle.Place(CCStyle.Rect(this.stock, UiStyle.Yellow(), 1.0), x, 140.0, 190.0, 4.0);
      }
      x += 200.0;
    }
    this.searchInput = this.AddInput(this.stock, n"search", "Поиск по названию", 40, 50.0, 170.0, 560.0);
    this.searchInput.SetText(menu.search);
    this.AddButton(this.stock, "find", "Найти", 630.0, 170.0, 200.0);
    let list = new inkVerticalPanel();
    list.SetName(n"rows");
    list.Reparent(this.stock);
    CCStyle.Place(list, 50.0, 290.0, 780.0, 1200.0);
    let rows = menu.PageRows();
    let i = 0;
    for car in rows {
      let row = this.AddRow(list, "row:" + IntToString(i), car.name + "   €$ " + VantorelVehicleSystem.Money(car.price), 780.0);
      row.SetSelected(car == menu.chosen);
      i += 1;
    }
    if ArraySize(rows) == 0 {
      let empty = ArraySize(menu.Catalog()) == 0 ? "Каталог загружается" : "Ничего не найдено";
      CCStyle.Place(UiStyle.Plain(list, empty, 36, UiStyle.Grey()), 0.0, 0.0, 780.0, 60.0);
    }
    this.AddButton(this.stock, "prev", "<", 50.0, 1520.0, 120.0);
    let pages = UiStyle.Plain(this.stock, IntToString(menu.page + 1) + " из " + IntToString(menu.PageCount()), 34, UiStyle.Cyan());
    pages.SetName(n"pages");
    CCStyle.Place(pages, 200.0, 1530.0, 300.0, 50.0);
    this.AddButton(this.stock, "next", ">", 520.0, 1520.0, 120.0);
    CCStyle.Place(UiStyle.Plain(this.stock, "ЛКМ на машине: вращать,  колесо: ближе и дальше", 26, UiStyle.Grey()), 50.0, 1640.0, 780.0, 40.0);
  }

  private func DrawSheet(menu: ref<VantorelDealerMenu>) {
    let car = menu.chosen;
    if !IsDefined(car) {
      return;
    }
    let record = TDBID.Create(car.record);
    let ratings = VantorelCarRatings.Of(record);
    let details = VantorelDealerCategories.Name(car.category);
    for part in [VantorelCarRecord.Layout(record), VantorelCarRecord.Years(record)] {
      if StrLen(part) > 0 {
        details += "  ·  " + part;
      }
    }
    CCStyle.Place(UiStyle.Text(this.sheet, VantorelDealerCategories.Maker(car), 30, UiStyle.Red(), n"Semi-Bold"), 50.0, 60.0, 820.0, 44.0);
    CCStyle.Place(UiStyle.Plain(this.sheet, car.name, 56, UiStyle.Cyan()), 50.0, 110.0, 820.0, 70.0);
    CCStyle.Place(UiStyle.Plain(this.sheet, details, 30, UiStyle.Grey()), 50.0, 190.0, 820.0, 44.0);
    CCStyle.Place(UiStyle.Plain(this.sheet, "€$ " + VantorelVehicleSystem.Money(car.price), 96, UiStyle.Yellow()), 50.0, 250.0, 820.0, 120.0);
    this.Bar("Скорость", ratings.speed, ratings.speedText, 400.0);
    this.Bar("Ускорение", ratings.accel, ratings.accelText, 500.0);
    this.Bar("Управление", ratings.handling, "", 600.0);
    this.Bar("Торможение", ratings.braking, "", 700.0);
    this.Swatches(menu, record, 820.0);
    this.AddButton(this.sheet, "cash", "Купить нал.", 50.0, 1300.0, 400.0);
    this.AddButton(this.sheet, "bank", "Купить картой", 470.0, 1300.0, 400.0);
    this.AddButton(this.sheet, "test", "Тест-драйв 60 с", 50.0, 1420.0, 400.0);
    this.AddButton(this.sheet, "exit", "Выйти", 470.0, 1420.0, 400.0);
  }

  // A caption, 20 segments filled to the rating, and the rating's text.
  private func Bar(caption: String, rating: Float, text: String, y: Float) {
    CCStyle.Place(UiStyle.Text(this.sheet, caption, 26, UiStyle.Grey(), n"Medium"), 50.0, y, 400.0, 36.0);
    CCStyle.Place(UiStyle.Plain(this.sheet, text, 26, UiStyle.Cyan()), 470.0, y, 400.0, 36.0);
    let bar = UiStyle.Canvas(this.sheet, 50.0, y + 44.0, 820.0, 24.0);
    bar.SetName(StringToName("bar:" + caption));
    let filled = VantorelDealerMenu.Segments(rating);
    let i = 0;
    while i < 20 {
      let segment = CCStyle.Rect(bar, i < filled ? UiStyle.Yellow() : UiStyle.Grey(), i < filled ? 1.0 : 0.25);
      CCStyle.Place(segment, Cast<Float>(i) * 41.0, 0.0, 37.0, 24.0);
      i += 1;
    }
  }

  // The ten colours in rows of five, the chosen one named; or why the model keeps its paint.
  private func Swatches(menu: ref<VantorelDealerMenu>, record: TweakDBID, y: Float) {
    CCStyle.Place(UiStyle.Text(this.sheet, "Цвет", 26, UiStyle.Grey(), n"Medium"), 50.0, y, 400.0, 36.0);
    if !VantorelCarRecord.CanRepaint(record) {
      CCStyle.Place(UiStyle.Plain(this.sheet, "Заводская окраска, перекраска для модели недоступна", 28, UiStyle.Grey()), 50.0, y + 50.0, 820.0, 40.0);
      return;
    }
    let i = 0;
    for color in VantorelCarPaint.Colors() {
      let swatch = this.AddButton(this.sheet, "color:" + IntToString(i), Equals(color, menu.color) ? "•" : "", 50.0 + Cast<Float>(i % 5) * 150.0, y + 50.0 + Cast<Float>(i / 5) * 110.0, 130.0);
      swatch.GetRootWidget().SetTintColor(VantorelDealerMenuPopup.Tint(color));
      i += 1;
    }
    let name = StrLen(menu.color) > 0 ? VantorelCarPaint.NameOf(menu.color) : "Заводской цвет";
    CCStyle.Place(UiStyle.Plain(this.sheet, name, 28, UiStyle.Cyan()), 50.0, y + 280.0, 820.0, 40.0);
  }

  private static func Tint(color: String) -> HDRColor {
    let channels = StrSplit(color, ",");
    return new HDRColor(Cast<Float>(StringToInt(channels[0])) / 255.0, Cast<Float>(StringToInt(channels[1])) / 255.0, Cast<Float>(StringToInt(channels[2])) / 255.0, 1.0);
  }
}
