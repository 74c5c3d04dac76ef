module Vantorel.Tests.Cars

import Vantorel.Vehicles.*

// The owned-car system's lists as the tests read them.
@addMethod(VantorelVehicleSystem)
public func TestCarCount() -> Int32 {
  return ArraySize(this.GetCars());
}
