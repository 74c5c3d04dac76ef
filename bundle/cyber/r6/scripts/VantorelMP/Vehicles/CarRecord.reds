module Vantorel.Vehicles

// What the game's database says of a vehicle record, for the car screens: read through the
// record's flats and the parts they refer to. Texts are localization keys; one the game has no
// text for still reads "LocKey…" and counts as none. Numbers are 0 when unknown.
public abstract class VantorelCarRecord {
  public static func IsKnown(record: TweakDBID) -> Bool {
    return TweakDBInterface.HasVehicleRecord(record);
  }

  // The localized display name; empty when it has none or it is still a "LocKey#" key.
  public static func DisplayName(record: TweakDBID) -> String {
    return VantorelCarRecord.Localized(record, ".displayName");
  }

  // The manufacturer's localized name.
  public static func Maker(record: TweakDBID) -> String {
    return VantorelCarRecord.Localized(VantorelCarRecord.Part(record, ".manufacturer"), ".displayName");
  }

  public static func Mass(record: TweakDBID) -> Float {
    return TweakDBInterface.GetFloat(TDBID.Append(VantorelCarRecord.Part(record, ".vehicleUIData"), ".mass"), 0.0);
  }

  public static func Horsepower(record: TweakDBID) -> Float {
    return TweakDBInterface.GetFloat(TDBID.Append(VantorelCarRecord.Part(record, ".vehicleUIData"), ".horsepower"), 0.0);
  }

  // The drive layout ("Задний привод").
  public static func Layout(record: TweakDBID) -> String {
    return VantorelCarRecord.Localized(VantorelCarRecord.Part(record, ".vehicleUIData"), ".driveLayout");
  }

  // The production years ("2069-2077").
  public static func Years(record: TweakDBID) -> String {
    return VantorelCarRecord.Localized(VantorelCarRecord.Part(record, ".vehicleUIData"), ".productionYear");
  }

  // The model's description.
  public static func Info(record: TweakDBID) -> String {
    return VantorelCarRecord.Localized(VantorelCarRecord.Part(record, ".vehicleUIData"), ".info");
  }

  // The top gear's maximum speed in m/s.
  public static func TopSpeed(record: TweakDBID) -> Float {
    return VehicleTopGearMaxSpeed(record);
  }

  // The drive model's maximum wheel turn in degrees.
  public static func WheelTurn(record: TweakDBID) -> Float {
    return VehicleMaxWheelTurnDeg(record);
  }

  public static func MaxRpm(record: TweakDBID) -> Float {
    return VehicleEngineMaxRPM(record);
  }

  // Whether the model takes a paint colour (it has a visual customization template).
  public static func CanRepaint(record: TweakDBID) -> Bool {
    return TDBID.IsValid(VantorelCarRecord.Part(record, ".visualCustomizationTemplate"));
  }

  public static func IsBike(record: TweakDBID) -> Bool {
    return VantorelCarRecord.Part(record, ".type") == t"Vehicle.Bike";
  }

  // The record a foreign-key flat of the record refers to; the empty id for none.
  private static func Part(record: TweakDBID, flat: String) -> TweakDBID {
    let none: TweakDBID;
    return TweakDBInterface.GetForeignKey(TDBID.Append(record, flat), none);
  }

  private static func Localized(record: TweakDBID, flat: String) -> String {
    let key = TweakDBInterface.GetString(TDBID.Append(record, flat), "");
    if StrLen(key) == 0 {
      return "";
    }
    let text = GetLocalizedText(key);
    return StrBeginsWith(text, "LocKey") ? "" : text;
  }
}
