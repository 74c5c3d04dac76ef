// A car's engine as quests switch it: the state lock keeps the engine as it is, whatever turns it
// on or off meanwhile; and the forced brakes of a car for some seconds.

@addMethod(VehicleObject)
public final native func LockEngineState(locked: Bool);

@addMethod(VehicleObject)
public final native func IsEngineStateLocked() -> Bool;

public native class vehicleForceBrakesEvent extends Event {
  native let forceBrakesFor: Float;
}
