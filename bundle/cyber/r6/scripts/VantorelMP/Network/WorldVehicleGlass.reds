module Vantorel.Network.Managers

import Vantorel.World.VantorelNumbers

// The cars' glass: the driver's grid tells which of the record's panes broke, the server hears the
// whole mask of them, and every copy breaks the panes the server keeps, once, and again on a new copy.

@wrapMethod(VehicleComponent)
protected cb func OnGridDestruction(evt: ref<VehicleGridDestructionEvent>) -> Bool {
  let result = wrappedMethod(evt);
  let cars = VantorelSessionCars();
  if IsDefined(cars) && IsDefined(evt) {
    cars.OnGridState(this.GetVehicle(), evt.state);
  }
  return result;
}

// Only the car the player drives reports its panes; new ones go out with all sent before.
@addMethod(VantorelWorldVehicles)
public func OnGridState(vehicle: ref<VehicleObject>, state: array<Float>) {
  let car = this.FindByEntity(vehicle);
  if !this.Driving() || !IsDefined(car) || !Equals(car.netId, this.SeatedNetId()) {
    return;
  }
  if GameInstance.GetNetworkGameSystem().ConfigNumber("veh_damage_sync", 1.0) < 0.5 {
    return;
  }
  let sent = VantorelJoinBits(car.glassSent, VantorelBrokenPanes(vehicle.GetRecordID(), state));
  if sent == car.glassSent {
    return;
  }
  car.glassSent = sent;
  this.Send("/wv_glass " + car.netId + " " + IntToString(sent));
}

// The record's panes (bit i: pane i) that the grid breaks.
public func VantorelBrokenPanes(record: TweakDBID, state: array<Float>) -> Int32 {
  let mask = 0;
  let bit = 1;
  let pane = 0;
  let count = Min(VehicleGlassPaneCount(record), 16);
  while pane < count {
    if VantorelPaneBroken(VehicleGlassPaneThreshold(record, pane), VehicleGlassPaneCells(record, pane), state) {
      mask += bit;
    }
    bit *= 2;
    pane += 1;
  }
  return mask;
}

// A pane without a threshold never breaks; one of its cells at the threshold breaks it.
public func VantorelPaneBroken(threshold: Float, cells: array<Int32>, state: array<Float>) -> Bool {
  if threshold <= 0.0 {
    return false;
  }
  for cell in cells {
    if cell >= 0 && cell < 16 && cell < ArraySize(state) && state[cell] >= threshold {
      return true;
    }
  }
  return false;
}

public func VantorelApplyGlass(cars: ref<VantorelWorldVehicles>, car: ref<VantorelWorldVehicle>, vehicle: ref<VehicleObject>) {
  let id = vehicle.GetEntityID();
  if !Equals(id, car.glassEntity) {
    car.glassEntity = id;
    car.glassApplied = 0;
  }
  let record = vehicle.GetRecordID();
  let bit = 1;
  let pane = 0;
  while pane < 16 {
    if VantorelHasBit(car.glass, bit) && !VantorelHasBit(car.glassApplied, bit) {
      car.glassApplied += bit;
      VantorelBreakPane(cars, car, vehicle, VehicleGlassPaneComponent(record, pane));
    }
    bit *= 2;
    pane += 1;
  }
}

public func VantorelBreakPane(cars: ref<VantorelWorldVehicles>, car: ref<VantorelWorldVehicle>, vehicle: ref<VehicleObject>, component: CName) {
  if Equals(component, n"None") {
    return;
  }
  let evt = new VehicleGlassDestructionEvent();
  evt.componentName = component;
  vehicle.QueueEvent(evt);
  cars.Log("[wv] pane " + NameToString(component) + " of " + car.netId + " broken on the copy");
}

// A pane mask from the server: decimal digits of at most 16 bits; -1 for anything else. Five
// characters at most, so that the number reader cannot overflow.
public func VantorelPaneMask(field: String) -> Int32 {
  if StrLen(field) > 5 || !VantorelNumbers.IsNumber(field) || StrBeginsWith(field, "-") || StrContains(field, ".") {
    return -1;
  }
  let mask = StringToInt(field);
  return mask <= 65535 ? mask : -1;
}
