module Vantorel.World

// The lift floors know the loaded lift cars.

@wrapMethod(LiftDevice)
protected cb func OnGameAttached() -> Bool {
  let result = wrappedMethod();
  if VantorelMP_IsActive() {
    let floors = VantorelLiftFloors.Get(GetGameInstance());
    if IsDefined(floors) {
      floors.AddLift(this);
    }
  }
  return result;
}

@wrapMethod(LiftDevice)
protected cb func OnDetach() -> Bool {
  if VantorelMP_IsActive() {
    let floors = VantorelLiftFloors.Get(GetGameInstance());
    if IsDefined(floors) {
      floors.RemoveLift(this);
    }
  }
  return wrappedMethod();
}
