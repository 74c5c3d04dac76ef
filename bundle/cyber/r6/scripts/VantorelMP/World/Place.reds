module Vantorel.World

// One of the server's role-play places, with its map pin and, for a zone, the pins of its border.
public class VantorelPlace {
  public let id: Int32;
  public let category: String;
  public let icon: String;
  public let name: String;
  public let pos: Vector4;
  public let pin: NewMappinID;
  // "r,g,b"; empty when the place takes its zone type's colour.
  public let color: String;
  // "pin" or "zone".
  public let kind: String;
  public let zoneType: String;
  public let radius: Float;
  public let points: array<Vector2>;
  public let edge: array<NewMappinID>;

  public func IsZone() -> Bool {
    return Equals(this.kind, "zone");
  }
}
