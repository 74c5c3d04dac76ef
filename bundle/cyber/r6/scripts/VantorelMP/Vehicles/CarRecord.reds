module Vantorel.Vehicles

// What the game's database says of a vehicle record, for the car screens. Still to come: until
// then a record is unknown.
public abstract class VantorelCarRecord {
  public static func IsKnown(record: TweakDBID) -> Bool {
    return TweakDBInterface.HasVehicleRecord(record);
  }

  // The localized display name; empty when it has none or it is still a "LocKey#" key.
  public static func DisplayName(record: TweakDBID) -> String {
    return "";
  }

  public static func Maker(record: TweakDBID) -> String {
    return "";
  }

  public static func Mass(record: TweakDBID) -> Float {
    return 0.0;
  }

  public static func Horsepower(record: TweakDBID) -> Float {
    return 0.0;
  }

  public static func Layout(record: TweakDBID) -> String {
    return "";
  }

  public static func Years(record: TweakDBID) -> String {
    return "";
  }

  public static func TopSpeed(record: TweakDBID) -> Float {
    return 0.0;
  }

  public static func WheelTurn(record: TweakDBID) -> Float {
    return 0.0;
  }

  public static func CanRepaint(record: TweakDBID) -> Bool {
    return false;
  }
}
