// A car's lights switched by the scripts, and who drives.

enum vehicleELightType {
  Default = 0,
  Brake = 1,
  LeftBlinker = 2,
  RightBlinker = 4,
  Blinkers = 6,
  Reverse = 8,
  Head = 16,
}

// Queued on a vehicle: the lights of the type go on or off.
public native class VehicleLightQuestToggleEvent extends Event {
  native let toggle: Bool;
  native let lightType: vehicleELightType;
}

// The object sits in its vehicle's driver seat.
@addMethod(VehicleComponent)
public static native func IsDriver(game: GameInstance, object: ref<GameObject>) -> Bool;
