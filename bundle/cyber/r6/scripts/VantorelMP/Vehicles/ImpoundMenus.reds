module Vantorel.Vehicles

import Vantorel.Characters.CCStyle
import Vantorel.Jobs.VantorelMenuPopup
import Vantorel.Rp.UiStyle

// The impound lot: the player's impounded cars on the left, the chosen one's fine and the two
// ways to pay on the right. Redrawn with every car list.
public class VantorelImpoundPopup extends VantorelMenuPopup {
  private let system: wref<VantorelVehicleSystem>;
  private let panel: ref<inkCanvas>;
  // The chosen car's id; -1 none.
  private let chosen: Int32;

  public static func Open(system: ref<VantorelVehicleSystem>) -> ref<VantorelImpoundPopup> {
    let popup = new VantorelImpoundPopup();
    popup.system = system;
    popup.chosen = -1;
    popup.Redraw();
    GameInstance.GetUISystem(system.GetGameInstance()).QueueEvent(ShowCustomPopupEvent.Create(popup));
    return popup;
  }

  public func Redraw() {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    let root = this.GetRootCompoundWidget();
    if IsDefined(this.panel) {
      root.RemoveChild(this.panel);
    }
    ArrayClear(this.rows);
    this.panel = UiStyle.Panel(root, 620.0, 300.0, 2600.0, 1560.0, "Штрафстоянка", "NCPD IMPOUND LOT  VEH-REG");
    let impounded = VantorelImpoundPopup.Impounded(system);
    let chosen: ref<VantorelOwnedCar>;
    let list = new inkVerticalPanel();
    list.Reparent(this.panel);
    CCStyle.Place(list, 50.0, 130.0, 1100.0, 1200.0);
    for car in impounded {
      this.AddRow(list, "car:" + IntToString(car.uid), car.plate + "  " + system.CarName(car.record), 1100.0);
      if car.uid == this.chosen {
        chosen = car;
      }
    }
    if ArraySize(impounded) == 0 {
      this.Line("Ваших машин на стоянке нет.", 1250.0, 130.0, UiStyle.Grey());
    } else if !IsDefined(chosen) {
      this.Line("Выберите машину.", 1250.0, 130.0, UiStyle.Grey());
    } else {
      this.Chosen(system, chosen);
    }
    this.AddButton(this.panel, "close", "Закрыть", 1250.0, 1380.0, 600.0);
  }

  public func Pick(action: String) {
    let system = this.system;
    if !IsDefined(system) {
      return;
    }
    if StrBeginsWith(action, "car:") {
      this.chosen = StringToInt(StrMid(action, 4, StrLen(action) - 4));
      this.Redraw();
      return;
    }
    if Equals(action, "cash") || Equals(action, "bank") {
      system.Send("/unimpound " + IntToString(this.chosen) + " " + action);
    }
    this.Dismiss();
  }

  protected func Closed() {
    let system = this.system;
    if IsDefined(system) {
      system.ImpoundClosed();
    }
  }

  private func Chosen(system: ref<VantorelVehicleSystem>, car: ref<VantorelOwnedCar>) {
    this.Line(car.plate, 1250.0, 130.0, UiStyle.Yellow());
    this.Line(system.CarName(car.record), 1250.0, 200.0, UiStyle.Cyan());
    this.Line("Штраф: €$ " + VantorelVehicleSystem.Money(car.fine), 1250.0, 290.0, UiStyle.Red());
    this.Line("После оплаты машину подадут к вам.", 1250.0, 360.0, UiStyle.Grey());
    this.AddButton(this.panel, "cash", "Оплатить наличными", 1250.0, 460.0, 600.0);
    this.AddButton(this.panel, "bank", "Оплатить с карты", 1900.0, 460.0, 600.0);
  }

  private func Line(text: String, x: Float, y: Float, color: HDRColor) {
    CCStyle.Place(UiStyle.Plain(this.panel, text, 38, color), x, y, 1300.0, 56.0);
  }

  private static func Impounded(system: ref<VantorelVehicleSystem>) -> array<ref<VantorelOwnedCar>> {
    let cars: array<ref<VantorelOwnedCar>>;
    for car in system.GetCars() {
      if Equals(car.state, "impound") {
        ArrayPush(cars, car);
      }
    }
    return cars;
  }
}

// A police officer's tow of a car: confirm or cancel.
public class VantorelTowPopup extends VantorelMenuPopup {
  private let system: wref<VantorelVehicleSystem>;
  private let uid: String;

  // data: uid|plate|record.
  public static func Open(system: ref<VantorelVehicleSystem>, data: String) -> ref<VantorelTowPopup> {
    let fields = StrSplit(data, "|");
    if ArraySize(fields) < 3 {
      return null;
    }
    let popup = new VantorelTowPopup();
    popup.system = system;
    popup.uid = fields[0];
    let panel = UiStyle.Panel(popup.GetRootCompoundWidget(), 1120.0, 640.0, 1600.0, 820.0, "Эвакуация", "NCPD TOW SERVICE  IMPOUND-LINK");
    let list = new inkVerticalPanel();
    list.Reparent(panel);
    CCStyle.Place(list, 50.0, 130.0, 1500.0, 600.0);
    popup.AddRow(list, "tow", "Эвакуировать " + fields[1] + "  " + system.CarName(fields[2]), 1500.0);
    popup.AddRow(list, "close", "Отмена", 1500.0);
    GameInstance.GetUISystem(system.GetGameInstance()).QueueEvent(ShowCustomPopupEvent.Create(popup));
    return popup;
  }

  public func Pick(action: String) {
    let system = this.system;
    if Equals(action, "tow") && IsDefined(system) {
      system.Send("/impound " + this.uid);
    }
    this.Dismiss();
  }

  protected func Closed() {
    let system = this.system;
    if IsDefined(system) {
      system.TowClosed();
    }
  }
}
