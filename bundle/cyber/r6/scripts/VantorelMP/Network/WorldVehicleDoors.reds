module Vantorel.Network.Managers

// The doors of the server's cars: the enter choice the player picks goes to the cars' system,
// which asks the server, tells why not, or leaves the seat to the game.
@wrapMethod(gamevehicleVehicleMountableComponent)
protected cb func OnInteractionChoice(choiceEvent: ref<InteractionChoiceEvent>) -> Bool {
  let cars = VantorelSessionCars();
  let vehicle = IsDefined(choiceEvent) ? choiceEvent.hotspot as VehicleObject : null;
  if IsDefined(cars) && IsDefined(vehicle) && VantorelIsMountChoice(choiceEvent) && cars.HandleDoorUse(vehicle, choiceEvent.layerData.tag) {
    return true;
  }
  return wrappedMethod(choiceEvent);
}

// A door that the game opens by force goes to the cars' system before the game's handler.
@wrapMethod(VehicleComponent)
protected cb func OnInteractionUsed(evt: ref<InteractionChoiceEvent>) -> Bool {
  let cars = VantorelSessionCars();
  let vehicle = this.GetVehicle();
  if IsDefined(cars) && IsDefined(evt) && cars.IsNetworked(vehicle) && VantorelIsDoorLayer(evt) && !VantorelIsMountChoice(evt) {
    cars.ForceDoorUse(vehicle, evt.layerData.tag);
  }
  return wrappedMethod(evt);
}

// The server says who sits in its cars.
@wrapMethod(VehicleComponent)
protected cb func OnVehicleForceOccupantOut(evt: ref<VehicleForceOccupantOut>) -> Bool {
  let cars = VantorelSessionCars();
  if IsDefined(cars) && cars.IsNetworked(this.GetVehicle()) {
    return true;
  }
  return wrappedMethod(evt);
}

// A door's layer is named by the seat behind it.
public func VantorelIsDoorLayer(choiceEvent: ref<InteractionChoiceEvent>) -> Bool {
  return StrBeginsWith(NameToString(choiceEvent.layerData.tag), "seat_");
}

public func VantorelIsMountChoice(choiceEvent: ref<InteractionChoiceEvent>) -> Bool {
  return VantorelIsDoorLayer(choiceEvent) && Equals(choiceEvent.choice.choiceMetaData.tweakDBName, "Enter");
}
