module Vantorel.Tests.Cars.Dealer

import Vantorel.Vehicles.*

// The showroom as the tests read it: where the player and the preview stand, and its ratings and
// paint numbers.
@addMethod(VantorelVehicleSystem)
public func TestDealerPreview() -> String {
  let preview = this.showroom.GetPreview();
  if !IsDefined(preview) {
    return "";
  }
  let at = preview.Position();
  return FloatToStringPrec(at.X, 2) + " " + FloatToStringPrec(at.Y, 2) + " " + FloatToStringPrec(at.Z, 2) + " d" + FloatToStringPrec(preview.distance, 2)
    + " h" + FloatToStringPrec(preview.heading, 2) + " " + preview.record + " " + preview.color;
}

@addMethod(VantorelVehicleSystem)
public func TestDealerRatings(mass: Float, horsepower: Float, topSpeed: Float, wheelTurn: Float) -> String {
  let r = VantorelCarRatings.From(mass, horsepower, topSpeed, wheelTurn);
  return FloatToStringPrec(r.speed, 3) + " " + FloatToStringPrec(r.accel, 3) + " " + FloatToStringPrec(r.handling, 3) + " "
    + FloatToStringPrec(r.braking, 3) + " [" + r.speedText + "] [" + r.accelText + "]";
}

@addMethod(VantorelVehicleSystem)
public func TestDealerPack(color: String) -> String {
  return FloatToStringPrec(VantorelCarPaint.Pack(color), 6);
}

@addMethod(VantorelVehicleSystem)
public func TestDealerTick() {
  this.showroom.OnTick(this.Now());
}

@addMethod(VantorelVehicleSystem)
public func TestDealerInk() -> ref<VantorelDealerMenu> {
  return this.showroom.InkMenu();
}

@addMethod(VantorelVehicleSystem)
public func TestDealerInkRows(menu: ref<VantorelDealerMenu>) -> String {
  let names = "";
  for car in menu.PageRows() {
    names += (StrLen(names) > 0 ? "," : "") + car.name;
  }
  return names;
}

@addMethod(VantorelVehicleSystem)
public func TestDealerSegments(rating: Float) -> Int32 {
  return VantorelDealerMenu.Segments(rating);
}

@addMethod(VantorelVehicleSystem)
public func TestDealerEnter(points: String) {
  if StrLen(points) > 0 {
    this.showroom.SetPoints(StrSplit(points, "|"));
  }
  this.showroom.Enter();
}

@addMethod(VantorelVehicleSystem)
public func TestDealerPaintCar(color: String) -> Bool {
  let car = this.showroom.GetPreview().Car(this.GetGameInstance());
  return this.Paint(car, color);
}

@addMethod(VantorelVehicleSystem)
public func TestDealerDriveReturn() -> String {
  let at: Vector4;
  if !this.showroom.TestDriveReturn(at) {
    return "";
  }
  return FloatToStringPrec(at.X, 2) + " " + FloatToStringPrec(at.Y, 2);
}
