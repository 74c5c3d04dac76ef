module Vantorel.Tests.Cars.Core

import Vantorel.Vehicles.*

// The garage page on a bare canvas, as the optics hub will host it.
@addMethod(VantorelVehicleSystem)
public func TestCoreGarageHost() -> ref<inkCanvas> {
  let canvas = new inkCanvas();
  canvas.SetSize(new Vector2(1120.0, 860.0));
  VantorelGarageApp.Build(this, canvas);
  return canvas;
}

// "state|plate|record|own|color" of the listed car; empty when the player has none.
@addMethod(VantorelVehicleSystem)
public func TestCoreCar(uid: Int32) -> String {
  let car = this.FindCar(uid);
  if !IsDefined(car) {
    return "";
  }
  return car.state + "|" + car.plate + "|" + car.record + "|" + (car.own ? "1" : "0") + "|" + car.color;
}

// "title|caption" of the dealership hint; empty while it is off.
@addMethod(VantorelVehicleSystem)
public func TestCoreHint() -> String {
  if !this.dealerHint.IsOn() {
    return "";
  }
  let hint = this.dealerHint.Hint();
  return hint.Title() + "|" + hint.Caption();
}

@addMethod(VantorelVehicleSystem)
public func TestCoreActiveIs(record: String) -> Bool {
  return Equals(this.activeRecord, TDBID.Create(record));
}

// The player picks the vehicle in the game's list of the player's vehicles.
public func TestCoreChoose(slots: ref<QuickSlotsManager>, record: String) {
  let vehicle: PlayerVehicle;
  vehicle.recordID = TDBID.Create(record);
  vehicle.isUnlocked = true;
  slots.SetActiveVehicle(vehicle);
}
