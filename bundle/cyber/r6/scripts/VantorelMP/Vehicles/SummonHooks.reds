module Vantorel.Vehicles

// In a session cars come out of garages only: the game's own calls of a vehicle are refused
// with the no-call text.
@wrapMethod(QuickSlotsManager)
public func SummonVehicle(vehicle: TweakDBID) {
  if !VantorelRefuseSummon() {
    wrappedMethod(vehicle);
  }
}

@wrapMethod(QuickSlotsManager)
public func SummonActiveVehicle(force: Bool) {
  if !VantorelRefuseSummon() {
    wrappedMethod(force);
  }
}

// The chosen vehicle is remembered, as the game does.
@wrapMethod(QuickSlotsManager)
public func SetActiveVehicle(vehicleData: PlayerVehicle) {
  let system = VantorelVehicleSystem.Get(GetGameInstance());
  if VantorelMP_IsActive() && IsDefined(system) {
    system.activeRecord = vehicleData.recordID;
  }
  wrappedMethod(vehicleData);
}

// True in a session: the call was refused.
public func VantorelRefuseSummon() -> Bool {
  if !VantorelMP_IsActive() {
    return false;
  }
  let system = VantorelVehicleSystem.Get(GetGameInstance());
  if IsDefined(system) {
    system.RefuseSummon();
  }
  return true;
}
