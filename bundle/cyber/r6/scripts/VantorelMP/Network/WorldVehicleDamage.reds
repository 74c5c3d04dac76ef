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
