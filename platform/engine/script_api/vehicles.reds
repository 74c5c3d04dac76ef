// Vehicles: the vehicle object with its blackboard, animation inputs, lights, engine and
// physics, and the records that describe a model.

public native class VehicleObject extends GameObject {
  public final native func GetRecordID() -> TweakDBID;
  public final native func GetBlackboard() -> ref<IBlackboard>;
  public final native func IsBike() -> Bool;
  public final native func GetTotalMass() -> Float;
  public final native func PhysicsWakeUp();
  public final native func AddLinearImpulse(impulse: Vector4);
  public final native func IsEngineTurnedOn() -> Bool;
  public final native func IsVehicleTurnedOn() -> Bool;
  public final native func TurnVehicleOn(on: Bool);
  public final native func TurnEngineOn(on: Bool);
  public final native func SetBrakeLights(on: Bool);
  public final native func SetReverseLights(on: Bool);
  public final native func IsInAir() -> Bool;
  public final native func IsSkidding(threshold: Float) -> Bool;
  // 0 none, 1 traffic, 2 quest or scene, 3 full physics.
  public final native func GetPhysicsState() -> Int32;
  public final native func IsParked() -> Bool;
  public final native func AreFrontWheelsCentered() -> Bool;
  public final native func IsDestroyed() -> Bool;
  // Metres a second over the last world step.
  public final native func GetCurrentSpeed() -> Float;
}

// The model record's parts that the scripts read; zero where a part is missing.
public static native func VehicleGearCount(record: TweakDBID) -> Int32;
public static native func VehicleEngineMaxRPM(record: TweakDBID) -> Float;
public static native func VehicleBackTireRadius(record: TweakDBID) -> Float;
public static native func VehicleTopGearMaxSpeed(record: TweakDBID) -> Float;
public static native func VehicleMaxWheelTurnDeg(record: TweakDBID) -> Float;

// The vehicle the object sits in; null on foot.
public static native func GetMountedVehicle(object: ref<GameObject>) -> ref<VehicleObject>;
