module Vantorel.Jobs

// A faction's place of use: kind "locker", "wardrobe", "stash", "armory", "hq" or any other
// word for a terminal.
public class VantorelJobSpot {
  public let faction: String;
  public let kind: String;
  public let position: Vector4;
  public let label: String;
  public let pin: NewMappinID;
  public let hasPin: Bool;

  // "S|faction|kind|x|y|z|label"; null for a record of fewer fields.
  public static func Read(fields: array<String>) -> ref<VantorelJobSpot> {
    if ArraySize(fields) < 7 {
      return null;
    }
    let spot = new VantorelJobSpot();
    spot.faction = fields[1];
    spot.kind = fields[2];
    spot.position = VantorelJobsText.Position(fields, 3);
    spot.label = VantorelJobsText.Rest(fields, 6);
    return spot;
  }
}

// A faction's area, where its computers serve its officers.
public class VantorelJobZone {
  public let faction: String;
  public let centre: Vector4;
  public let radius: Float;

  // "Z|faction|x|y|z|radius" (a radius that is no number reads as 30); null for fewer fields.
  public static func Read(fields: array<String>) -> ref<VantorelJobZone> {
    if ArraySize(fields) < 6 {
      return null;
    }
    let zone = new VantorelJobZone();
    zone.faction = fields[1];
    zone.centre = VantorelJobsText.Position(fields, 2);
    let radius = VantorelJobsText.Coordinate(fields[5]);
    zone.radius = radius > 0.0 ? radius : 30.0;
    return zone;
  }

  public func Holds(position: Vector4) -> Bool {
    return Vector4.Distance(this.centre, position) <= this.radius;
  }
}
