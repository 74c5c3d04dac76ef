// A car's damage: parts taken off, the destruction grid's two layers of 15 values (the dents),
// and flat tires on a wheeled car.

@addMethod(VehicleObject)
public final native func DetachPart(part: CName);

// A layer (0 or 1) of up to 15 values from 0 to 1; accumulate keeps the larger of old and new.
@addMethod(VehicleObject)
public final native func SetDestructionGridPointValues(layer: Uint32, values: array<Float>, accumulate: Bool);

public native class WheeledObject extends VehicleObject {
  // Tires 0 to 7.
  public final native func ToggleBrokenTire(index: Uint32, broken: Bool);
  public final native func IsTireBroken(index: Uint32) -> Bool;
}
