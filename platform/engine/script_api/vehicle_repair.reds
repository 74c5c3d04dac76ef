// A car made whole: the repair event (tires mended, parts back), the dents and the broken glass
// reset, and whether a record is a vehicle's.

public native class VehicleRepairEvent extends Event {}

@addMethod(VehicleObject)
public final native func DestructionResetGrid();

@addMethod(VehicleObject)
public final native func DestructionResetGlass();

@addMethod(TweakDBInterface)
public static native func HasVehicleRecord(record: TweakDBID) -> Bool;
