module Vantorel.Tests.Cars.Parking

import Vantorel.Network.Managers.*
import Vantorel.Vehicles.*

// The garages' and the fuel's state as the tests read it, and the player seated the way the world
// vehicles remember a seat.

// "title|caption" of the garage hint; "" while it is off.
@addMethod(VantorelGarageSystem)
public func TestParkingHint() -> String {
  return this.hint.IsOn() ? this.hint.Title() + "|" + this.hint.Caption() : "";
}

@addMethod(VantorelFuelSystem)
public func TestParkingHint() -> String {
  return this.hint.IsOn() ? this.hint.Title() + "|" + this.hint.Caption() : "";
}

// The pins of the variant on the map, "x y z walls" each (one decimal, walls 1 when seen through
// them), in order.
@addMethod(VantorelGarageSystem)
public func TestParkingPins(variant: Int32) -> String {
  let text = "";
  for pin in GameInstance.GetMappinSystem(this.GetGameInstance()).GetMappins() {
    if Cast<Int32>(EnumInt(pin.GetVariant())) == variant {
      let at = pin.GetWorldPosition();
      text += (StrLen(text) > 0 ? ";" : "") + FloatToStringPrec(at.X, 1) + " " + FloatToStringPrec(at.Y, 1) + " " + FloatToStringPrec(at.Z, 1)
        + (pin.IsVisibleThroughWalls() ? " 1" : " 0");
    }
  }
  return text;
}

// The player in the server car as its driver (or a passenger), as the world vehicles keep a seat.
@addMethod(VantorelWorldVehicles)
public func TestParkingSeat(netId: String, driving: Bool) {
  let vehicle = this.Loaded(this.Find(netId));
  this.Remember(netId, vehicle.GetEntityID(), driving);
}

@addMethod(VantorelFuelSystem)
public func TestParkingLevels() -> Int32 {
  return this.levels.Count();
}
