module Vantorel.Network.Managers

// The player's own seats in the server's cars: each seat the game gives or takes goes to the
// cars' system, which asks the server or puts the player out again.

@wrapMethod(PlayerPuppet)
protected cb func OnMountingEvent(evt: ref<MountingEvent>) -> Bool {
  let result = wrappedMethod(evt);
  let vehicle = VantorelParentVehicle(evt.relationship);
  let cars = VantorelSessionCars();
  if IsDefined(vehicle) && IsDefined(cars) && IsDefined(evt.request) && IsDefined(evt.request.mountData) {
    cars.OnLocalMount(vehicle, evt.request.mountData.slotName);
  }
  return result;
}

@wrapMethod(PlayerPuppet)
protected cb func OnUnmountingEvent(evt: ref<UnmountingEvent>) -> Bool {
  let result = wrappedMethod(evt);
  let vehicle = VantorelParentVehicle(evt.relationship);
  let cars = VantorelSessionCars();
  if IsDefined(vehicle) && IsDefined(cars) {
    cars.OnLocalUnmount(vehicle);
  }
  return result;
}

// The vehicle the player sits in by this relationship; null for any other.
public func VantorelParentVehicle(relationship: MountingRelationship) -> ref<VehicleObject> {
  if !Equals(relationship.relationshipType, gameMountingRelationshipType.Parent) || !Equals(relationship.otherMountableType, gameMountingObjectType.Vehicle) {
    return null;
  }
  return relationship.otherObject as VehicleObject;
}

// The cars' system in a session; null outside one.
public func VantorelSessionCars() -> ref<VantorelWorldVehicles> {
  if !VantorelMP_IsActive() {
    return null;
  }
  return VantorelWorldVehicles.Get(GetGameInstance());
}

// A part that falls off the car the player drives goes to the server.
@wrapMethod(VehicleComponent)
protected cb func OnVehicleOnPartDetached(evt: ref<VehicleOnPartDetachedEvent>) -> Bool {
  let result = wrappedMethod(evt);
  let cars = VantorelSessionCars();
  if IsDefined(cars) && IsDefined(evt) {
    cars.OnPartDetached(this.GetVehicle(), evt.partName);
  }
  return result;
}
