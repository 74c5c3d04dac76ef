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

// A door's enter choice: its layer is named by a seat.
public func VantorelIsMountChoice(choiceEvent: ref<InteractionChoiceEvent>) -> Bool {
  return StrBeginsWith(NameToString(choiceEvent.layerData.tag), "seat_");
}
