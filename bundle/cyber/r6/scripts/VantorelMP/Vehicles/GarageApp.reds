module Vantorel.Vehicles

import Vantorel.Characters.CCStyle
import Vantorel.Phone.VantorelGlassesSystem
import Vantorel.Rp.UiStyle

// The garage page of the optics hub, drawn into the content canvas that the hub gives it: the
// player's cars seven to a page, and call, store and lock for the chosen one.
public class VantorelGarageApp {
  private let system: wref<VantorelVehicleSystem>;
  private let content: wref<inkCompoundWidget>;
  private let root: ref<inkCanvas>;
  private let buttons: array<ref<VantorelGarageButton>>;
  private let page: Int32;
  // The chosen car's id; -1 none.
  private let chosen: Int32;

  // Opening the page asks the server for the list again.
  public static func Build(system: ref<VantorelVehicleSystem>, content: ref<inkCompoundWidget>) -> ref<VantorelGarageApp> {
    let app = new VantorelGarageApp();
    app.system = system;
    app.content = content;
    app.chosen = -1;
    system.garageApp = app;
    system.Send("/garage");
    app.Redraw();
    return app;
  }

  public static func PageSize() -> Int32 {
    return 7;
  }

  public func Redraw() {
    let system = this.system;
    let content = this.content;
    if !IsDefined(system) || !IsDefined(content) {
      return;
    }
    if IsDefined(this.root) {
      content.RemoveChild(this.root);
    }
    ArrayClear(this.buttons);
    this.root = UiStyle.Canvas(content, 0.0, 0.0, 1120.0, 860.0);
    this.root.SetName(n"VantorelGarageApp");
    let cars = system.GetCars();
    let count = ArraySize(cars);
    if count == 0 {
      let empty = UiStyle.Plain(this.root, "Машин нет. Купить можно в автосалоне (Навигатор, Автосалоны).", 28, UiStyle.Grey());
      empty.SetWrapping(true, 1100.0);
      CCStyle.Place(empty, 0.0, 0.0, 1120.0, 80.0);
      return;
    }
    if !IsDefined(system.FindCar(this.chosen)) {
      this.chosen = cars[0].uid;
    }
    let pages = (count + VantorelGarageApp.PageSize() - 1) / VantorelGarageApp.PageSize();
    this.page = Max(0, Min(this.page, pages - 1));
    let first = this.page * VantorelGarageApp.PageSize();
    let i = first;
    while i < count && i < first + VantorelGarageApp.PageSize() {
      this.Row(system, cars[i], 90.0 * Cast<Float>(i - first));
      i += 1;
    }
    let y = 90.0 * Cast<Float>(VantorelGarageApp.PageSize()) + 10.0;
    this.Action("prev", "<", 0.0, y, 80.0);
    this.Action("next", ">", 90.0, y, 80.0);
    this.Action("call", "> ВЫЗВАТЬ", 200.0, y, 280.0);
    this.Action("store", "В ГАРАЖ", 490.0, y, 280.0);
    this.Action("lock", "ЗАМОК", 780.0, y, 280.0);
    let status = "Стр. " + IntToString(this.page + 1) + " из " + IntToString(pages)
      + "  ·  Забрать машину: гараж у дома или городская стоянка. Ключ другу: /givekey ID номер_машины (номер после #).";
    let line = UiStyle.Plain(this.root, status, 20, UiStyle.Grey());
    line.SetWrapping(true, 1120.0);
    CCStyle.Place(line, 0.0, y + 70.0, 1120.0, 60.0);
  }

  // A click on one of the page's buttons.
  public func OnButton(key: String) {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    GameInstance.GetAudioSystem(system.GetGameInstance()).Play(n"ui_menu_onpress");
    if StrBeginsWith(key, "row:") {
      this.chosen = StringToInt(StrMid(key, 4, StrLen(key) - 4));
    }
    switch key {
      case "prev":
        this.page -= 1;
        break;
      case "next":
        this.page += 1;
        break;
      case "call":
        system.Call(this.chosen);
        VantorelGlassesSystem.Get(system.GetGameInstance()).Close();
        break;
      case "store":
        system.Store(this.chosen);
        break;
      case "lock":
        system.ToggleLock(this.chosen);
        break;
    }
    this.Redraw();
  }

  private func Row(system: ref<VantorelVehicleSystem>, car: ref<VantorelOwnedCar>, y: Float) {
    let picked = car.uid == this.chosen;
    let row = this.Button("row:" + IntToString(car.uid), 0.0, y, 1120.0, 80.0);
    CCStyle.Cell(row, n"cell_bg", picked ? UiStyle.DarkRed() : UiStyle.Ink(), 0.6);
    let name = (picked ? "> " : "") + car.plate + "  #" + IntToString(car.uid) + "  " + system.CarName(car.record);
    CCStyle.Place(UiStyle.Plain(row, name, 30, picked ? UiStyle.Yellow() : UiStyle.Cyan()), 16.0, 4.0, 1090.0, 40.0);
    let state = system.StateName(car.state) + (car.locked ? "  ·  закрыта" : "") + (car.own ? "" : "  ·  ключ");
    CCStyle.Place(UiStyle.Plain(row, state, 22, Equals(car.state, "impound") ? UiStyle.Red() : UiStyle.Grey()), 16.0, 44.0, 1090.0, 30.0);
  }

  private func Action(key: String, text: String, x: Float, y: Float, w: Float) {
    let button = this.Button(key, x, y, w, 56.0);
    CCStyle.Cell(button, n"cell_fg", UiStyle.Cyan(), 0.9);
    let caption = UiStyle.Text(button, text, 26, UiStyle.Cyan(), n"Semi-Bold");
    caption.SetHorizontalAlignment(textHorizontalAlignment.Center);
    CCStyle.Place(caption, 0.0, 0.0, w, 56.0);
  }

  private func Button(key: String, x: Float, y: Float, w: Float, h: Float) -> ref<inkCanvas> {
    let button = VantorelGarageButton.Create(this, this.root, key, x, y, w, h);
    ArrayPush(this.buttons, button);
    return button.root;
  }
}

// A clickable part of the garage page, named "garage:" + its key ("row:" + id for a car).
public class VantorelGarageButton {
  public let root: ref<inkCanvas>;
  private let key: String;
  private let app: wref<VantorelGarageApp>;

  public static func Create(app: ref<VantorelGarageApp>, parent: ref<inkCompoundWidget>, key: String, x: Float, y: Float, w: Float, h: Float) -> ref<VantorelGarageButton> {
    let button = new VantorelGarageButton();
    button.app = app;
    button.key = key;
    button.root = UiStyle.Canvas(parent, x, y, w, h);
    button.root.SetName(StringToName("garage:" + key));
    button.root.SetInteractive(true);
    button.root.RegisterToCallback(n"OnRelease", button, n"OnRelease");
    return button;
  }

  protected cb func OnRelease(e: ref<inkPointerEvent>) -> Bool {
    let app = this.app;
    if IsDefined(app) {
      app.OnButton(this.key);
    }
    return true;
  }
}
