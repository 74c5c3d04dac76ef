module Vantorel.Network.Managers

// A server car's doors are not forced open or hacked here: the server says who sits where, so a
// door that would only offer force or nothing offers the way in, which asks the server.
@wrapMethod(VehicleComponentPS)
protected func PushActionsToInteractionComponent(layer: CName, actions: array<CName>) {
  let cars = VantorelSessionCars();
  if !IsDefined(cars) || !cars.IsNetworked(this.GetVehicle()) {
    wrappedMethod(layer, actions);
    return;
  }
  let kept: array<CName>;
  for action in actions {
    if !VantorelIsForceOpen(action) {
      ArrayPush(kept, action);
    }
  }
  let removed = ArraySize(kept) < ArraySize(actions);
  if (removed || this.AreDoorsLocked()) && !ArrayContains(kept, n"Enter") {
    ArrayPush(kept, n"Enter");
  }
  wrappedMethod(layer, kept);
}

@wrapMethod(VehicleComponentPS)
public func GetQuickHackActions() -> array<CName> {
  let cars = VantorelSessionCars();
  if IsDefined(cars) && cars.IsNetworked(this.GetVehicle()) {
    let none: array<CName>;
    return none;
  }
  return wrappedMethod();
}

@wrapMethod(gamevehicleVehicleMountableComponent)
protected cb func OnActionDemolition(evt: ref<ActionDemolition>) -> Bool {
  if VantorelForcedDoorHandled(evt.hotspot as VehicleObject, evt.slotName) {
    return true;
  }
  return wrappedMethod(evt);
}

@wrapMethod(gamevehicleVehicleMountableComponent)
protected cb func OnActionEngineering(evt: ref<ActionEngineering>) -> Bool {
  if VantorelForcedDoorHandled(evt.hotspot as VehicleObject, evt.slotName) {
    return true;
  }
  return wrappedMethod(evt);
}

@wrapMethod(VehicleComponent)
protected cb func OnActionDemolition(evt: ref<ActionDemolition>) -> Bool {
  if VantorelIsSessionCar(this.GetVehicle()) {
    return true;
  }
  return wrappedMethod(evt);
}

@wrapMethod(VehicleComponent)
protected cb func OnActionEngineering(evt: ref<ActionEngineering>) -> Bool {
  if VantorelIsSessionCar(this.GetVehicle()) {
    return true;
  }
  return wrappedMethod(evt);
}

public func VantorelIsForceOpen(action: CName) -> Bool {
  return Equals(action, n"ActionDemolition") || Equals(action, n"ActionEngineering");
}

public func VantorelIsSessionCar(vehicle: ref<VehicleObject>) -> Bool {
  let cars = VantorelSessionCars();
  return IsDefined(cars) && cars.IsNetworked(vehicle);
}

// A forced door of a server car is a door use like any other; the game's force is dropped.
func VantorelForcedDoorHandled(vehicle: ref<VehicleObject>, slot: CName) -> Bool {
  if !VantorelIsSessionCar(vehicle) {
    return false;
  }
  VantorelSessionCars().HandleDoorUse(vehicle, slot);
  return true;
}
