module Vantorel.Vehicles

// A model's four ratings for the dealer's card, each 0 to 1, from what its vehicle record says;
// missing data stands in for an average car.
public class VantorelCarRatings {
  public let speed: Float;
  public let accel: Float;
  public let handling: Float;
  public let braking: Float;
  // The top speed in km/h ("" when unknown) and the power in horsepower.
  public let speedText: String;
  public let accelText: String;

  public static func Of(record: TweakDBID) -> ref<VantorelCarRatings> {
    return VantorelCarRatings.From(VantorelCarRecord.Mass(record), VantorelCarRecord.Horsepower(record),
      VantorelCarRecord.TopSpeed(record), VantorelCarRecord.WheelTurn(record));
  }

  // Mass in kg, power in hp, the top gear's speed in m/s and the wheel turn in degrees; 0 unknown.
  public static func From(mass: Float, horsepower: Float, topSpeed: Float, wheelTurn: Float) -> ref<VantorelCarRatings> {
    let weight = mass > 100.0 ? mass : 1500.0;
    let power = horsepower > 1.0 ? horsepower : 200.0;
    let top = topSpeed * 3.6;
    let turn = wheelTurn > 1.0 ? wheelTurn : 35.0;
    let light = ClampF(1.0 - (weight - 300.0) / 3200.0, 0.0, 1.0);
    let ratings = new VantorelCarRatings();
    ratings.speed = top > 0.0 ? ClampF(top / 330.0, 0.05, 1.0) : 0.5;
    ratings.speedText = top > 0.0 ? IntToString(RoundF(top)) + " км/ч" : "";
    ratings.accel = ClampF(power / weight / 0.35, 0.05, 1.0);
    ratings.accelText = IntToString(RoundF(power)) + " л.с.";
    ratings.handling = ClampF(turn / 45.0 * 0.6 + light * 0.4, 0.05, 1.0);
    ratings.braking = ClampF(light * 0.7 + ratings.accel * 0.3, 0.05, 1.0);
    return ratings;
  }
}
