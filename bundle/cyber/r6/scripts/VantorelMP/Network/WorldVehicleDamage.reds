module Vantorel.Network.Managers

// Health as the server keeps it: a new copy is set to it until the game holds it, then only
// falls are reported, as the server accepts nothing else.
public func VantorelTickHealth(cars: ref<VantorelWorldVehicles>, car: ref<VantorelWorldVehicle>, vehicle: ref<VehicleObject>) {
  let id = vehicle.GetEntityID();
  if !Equals(id, car.hpEntity) {
    car.hpEntity = id;
    car.hpReady = false;
    car.hpTicks = 0;
  }
  let pools = GameInstance.GetStatPoolsSystem(cars.GetGameInstance());
  let objectId = ToStatsObjectID(id);
  let current = pools.GetStatPoolValue(objectId, gamedataStatPoolType.Health, true);
  if !car.hpReady {
    if AbsF(current - car.hp) > 1.0 {
      pools.RequestSettingStatPoolValue(objectId, gamedataStatPoolType.Health, car.hp, null, true);
      car.hpTicks = 0;
      return;
    }
    car.hpTicks += 1;
    if car.hpTicks >= 4 {
      car.hpReady = true;
      car.hpSeen = current;
    }
    return;
  }
  if current >= car.hpSeen {
    car.hpSeen = current;
    return;
  }
  if car.hpSeen - current <= 1.0 {
    return;
  }
  car.hpSeen = current;
  if car.hp - current > 1.0 {
    car.hp = current;
    cars.Send("/wv_hp " + car.netId + " " + FloatToStringPrec(current, 1));
  }
}

// The driver tells the server the dents and flat tires of the car, so that every copy shows them.
public func VantorelReportDents(cars: ref<VantorelWorldVehicles>, net: ref<NetworkGameSystem>, car: ref<VantorelWorldVehicle>, vehicle: ref<VehicleObject>) {
  let grid = VantorelDentGrid(net.VehicleGridHex(vehicle));
  if StrLen(grid) == 0 || Equals(grid, car.gridSent) {
    return;
  }
  let first = !car.gridRead;
  car.gridRead = true;
  if first && VantorelAllZeros(grid) {
    car.gridSent = grid;
    return;
  }
  car.gridSent = grid;
  cars.Send("/wv_grid " + car.netId + " " + grid);
}

// The parts the server keeps off are taken off every new copy once.
public func VantorelApplyParts(cars: ref<VantorelWorldVehicles>, car: ref<VantorelWorldVehicle>, vehicle: ref<VehicleObject>) {
  let id = vehicle.GetEntityID();
  if !Equals(id, car.partsEntity) {
    car.partsEntity = id;
    ArrayClear(car.applied);
  }
  for part in car.parts {
    if !ArrayContains(car.applied, part) {
      vehicle.DetachPart(part);
      ArrayPush(car.applied, part);
      cars.Log("[wv] part " + NameToString(part) + " of " + car.netId + " detached on the copy");
    }
  }
}

// A copy shows the dents and flat tires the server keeps; a new copy starts from nothing applied.
public func VantorelApplyDamage(cars: ref<VantorelWorldVehicles>, car: ref<VantorelWorldVehicle>, vehicle: ref<VehicleObject>) {
  let id = vehicle.GetEntityID();
  if !Equals(id, car.gridEntity) {
    car.gridEntity = id;
    car.gridApplied = "";
  }
  if StrLen(car.grid) == 60 && !Equals(car.grid, car.gridApplied) {
    vehicle.SetDestructionGridPointValues(Cast<Uint32>(0), VantorelGridLayer(car.grid, 0), false);
    vehicle.SetDestructionGridPointValues(Cast<Uint32>(1), VantorelGridLayer(car.grid, 1), false);
    car.gridApplied = car.grid;
    cars.Log("[wv] dents of " + car.netId + " set on the copy: " + car.grid);
  }
  VantorelApplyTires(cars, car, vehicle);
  VantorelApplyGlass(cars, car, vehicle);
}

public func VantorelApplyTires(cars: ref<VantorelWorldVehicles>, car: ref<VantorelWorldVehicle>, vehicle: ref<VehicleObject>) {
  let id = vehicle.GetEntityID();
  if !Equals(id, car.tiresEntity) {
    car.tiresEntity = id;
    car.tiresApplied = 0;
  }
  let wheeled = vehicle as WheeledObject;
  if !IsDefined(wheeled) {
    return;
  }
  let bit = 1;
  let index = 0;
  while index < 8 {
    if VantorelHasBit(car.tires, bit) && !VantorelHasBit(car.tiresApplied, bit) {
      wheeled.ToggleBrokenTire(Cast<Uint32>(index), true);
      car.tiresApplied += bit;
      cars.Log("[wv] tire " + IntToString(index) + " of " + car.netId + " flat on the copy");
    }
    bit *= 2;
    index += 1;
  }
}

// The driver tells the server of each tire that went flat, once.
public func VantorelReportTires(cars: ref<VantorelWorldVehicles>, car: ref<VantorelWorldVehicle>, vehicle: ref<VehicleObject>) {
  let wheeled = vehicle as WheeledObject;
  if !IsDefined(wheeled) {
    return;
  }
  let bit = 1;
  let index = 0;
  while index < 8 {
    if wheeled.IsTireBroken(Cast<Uint32>(index)) && !VantorelHasBit(car.tiresSent, bit) {
      car.tiresSent += bit;
      cars.Send("/wv_tire " + car.netId + " " + IntToString(index));
    }
    bit *= 2;
    index += 1;
  }
}

// One layer of the dent grid (0 or 1) as the game's 15 destruction values, each byte / 255.
public func VantorelGridLayer(grid: String, layer: Int32) -> array<Float> {
  let values: array<Float>;
  let i = 0;
  while i < 15 {
    let at = (layer * 15 + i) * 2;
    let high = StrFindFirst("0123456789abcdef", StrMid(grid, at, 1));
    let low = StrFindFirst("0123456789abcdef", StrMid(grid, at + 1, 1));
    ArrayPush(values, Cast<Float>(high * 16 + low) / 255.0);
    i += 1;
  }
  return values;
}

// A part that fell off the driven car is kept off its copy and, when new, told to the server.
@addMethod(VantorelWorldVehicles)
public func OnPartDetached(vehicle: ref<VehicleObject>, part: CName) {
  let car = this.FindByEntity(vehicle);
  if !this.Driving() || !IsDefined(car) || !Equals(car.netId, this.SeatedNetId()) {
    return;
  }
  let name = VantorelGamePart(NameToString(part));
  if Equals(name, n"None") {
    return;
  }
  if !ArrayContains(car.applied, name) {
    ArrayPush(car.applied, name);
  }
  if ArrayContains(car.parts, name) {
    return;
  }
  ArrayPush(car.parts, name);
  this.Send("/wv_part " + car.netId + " " + NameToString(name));
}
